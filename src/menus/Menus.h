#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus/ActionItem.h"
#include "menus/Menu.h"
#include "menus/MenuCommandSink.h"
#include "menus/StandardAction.h"

namespace qm {
class Updater;
}

namespace qm::menus {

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
    // The seven menus, in order: the application menu, File, Edit, Options, View, Window
    // and Help. The application menu's title, and the items that name the application ("Quit
    // Quillmere"), carry `applicationName`. Nothing is sent to the page while building. With
    // `fullScreen`, the game may go full screen, and View ends with "Enter Full Screen" (F11).
    static std::shared_ptr<Menu> makeMainMenu(
        const std::string& applicationName, const MenuCommandSink& sink, Updater& updater,
        const std::optional<DeveloperCommands>& developer = std::nullopt, bool fullScreen = false);

    // An item with no target of its own, which sends a standard action.
    static std::shared_ptr<MenuItem> standardItem(const std::string& title, StandardAction action,
                                                  const std::string& key, unsigned mask);

    // A menu with the title and items, appended to the main menu under a holder item.
    static std::shared_ptr<Menu> addMenu(const std::string& title,
                                         const std::vector<std::shared_ptr<MenuItem>>& items,
                                         Menu& mainMenu);

    // "Services", holding an empty menu registered as the services menu.
    static std::shared_ptr<MenuItem> makeServicesItem();

    // Handlers: a plain command, an option that flips its item, a difficulty level.
    static ActionItem::Handler commandHandler(MenuCommandSink sink, std::string command);
    static ActionItem::Handler optionHandler(MenuCommandSink sink, std::string command);
    static ActionItem::Handler difficultyHandler(MenuCommandSink sink, std::int64_t level);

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
