#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus/ActionItem.h"
#include "menus/GameMenus.h"
#include "menus/Menu.h"
#include "menus/MenuCommandSink.h"
#include "menus/StandardAction.h"
#include "menus/ToolkitKeys.h"

namespace qm::menus {

class StandardActionPerformer;

// What a game developer's session adds at the end of the View menu.
struct DeveloperCommands {
    // "Reload" (Ctrl+R, and F5 as browsers have it).
    std::function<void()> reload;
    // "Web Inspector" (Ctrl+Shift+I); left out when empty.
    std::function<void()> showInspector;
};

// Builds the application's menu bar and the handlers of its game items.
class Menus {
  public:
    // The menus, in order: the application menu, File, Edit, Options, View, the game's own
    // menus, Window and Help. The shell's items are its own; the game's come from `game`, each in
    // the menu it names (File's before Close Window, View's before a developer's items). A menu
    // left with no items is left out, and so is whatever `standardActions` can't perform.
    // "Check for Updates…" is the item the updater made (`checkForUpdates`). The
    // application menu's title, and the items that name the application ("Quit Quillmere", a
    // game's "About {name}"), carry `applicationName`. With `fullScreen`, the game may go full
    // screen, and View gains "Enter Full Screen" (F11). Nothing is sent to the page while
    // building.
    static std::shared_ptr<Menu> makeMainMenu(
        const std::string& applicationName, const GameMenuBar& game, const MenuCommandSink& sink,
        const std::shared_ptr<MenuItem>& checkForUpdates, StandardActionPerformer& standardActions,
        const std::optional<DeveloperCommands>& developer = std::nullopt, bool fullScreen = false);

    // Every key the shell's own items answer, a developer's session's included, and the key that
    // opens the menu bar: none of them is a game's.
    static std::vector<KeyEquivalent> shellKeys();

    // An item of the shell's own, which hands its standard action to `performer`: enabled while
    // the performer can perform it.
    static std::shared_ptr<MenuItem> standardItem(const std::string& title, StandardAction action,
                                                  const std::string& key, unsigned mask,
                                                  StandardActionPerformer& performer);

    // A menu with the title and items, appended to the main menu under a holder item.
    static std::shared_ptr<Menu> addMenu(const std::string& title,
                                         const std::vector<std::shared_ptr<MenuItem>>& items,
                                         Menu& mainMenu);

    // "Services", holding an empty menu registered as the services menu.
    static std::shared_ptr<MenuItem> makeServicesItem();

    // Handlers: a plain command, an option that flips its item, a choice of a group (the
    // difficulty levels), which sends its place in the group.
    static ActionItem::Handler commandHandler(MenuCommandSink sink, std::string command);
    static ActionItem::Handler optionHandler(MenuCommandSink sink, std::string command);
    static ActionItem::Handler choiceHandler(MenuCommandSink sink, std::string command,
                                             std::int64_t position);

    // Flips the item (mixed turns on), then sends the command with the new state.
    static void toggleOption(ActionItem& item, const MenuCommandSink& sink,
                             const std::string& command);

    // Exactly one item on: the one at `selected` now, and whichever is chosen later. The
    // items share one RadioGroup and each knows its place in it; the mark moves before the
    // item's own handler runs.
    static void makeRadioGroup(const std::vector<std::shared_ptr<ActionItem>>& items,
                               std::size_t selected);
};

}  // namespace qm::menus
