/*
 * Turns constant tables of rows into the menu bar. makeMainMenu walks the tables in order, has a
 * Builder append what each row stands for to a list, tidies the separators, and hangs the list
 * under the bar unless it is empty. A chosen item then runs its handler, which reaches the
 * performer for a standard action, the command sink for a game's item, or a developer's callback.
 * shellKeys reads the same tables, so the keys it reports follow the rows.
 */
#include "menus/Menus.h"

#include <span>

#include "common/Texts.h"
#include "menus/RadioGroup.h"
#include "menus/StandardActionPerformer.h"

namespace qm::menus {

namespace {

constexpr unsigned Cmd = ModifierCommand;

// One place of the shell's menus, as data: the menus read as their tables do. The game's items
// come from its menus.json, in the place a Game row marks.
struct Row {
    enum class Kind {
        Standard,   // a standard action, performed by the front end
        Separator,  // dropped where nothing stands on one side of it
        Game,       // the game's items for this menu
        Updates,    // "Check for Updates…", the item the updater made
        Services,   // the empty "Services" menu, where the front end fills one
        Developer,  // a developer's session's items; nothing in a player's run
    };
    // When a row is shown beside whether the front end performs it. A standard item that only
    // some runs or games have names its condition: one row, and one case in Builder::holds.
    enum class Condition {
        Always,
        DeveloperSession,  // a developer's session (--web-folder)
        MayGoFullScreen,   // a game whose window may go full screen
    };
    Kind kind = Kind::Separator;
    std::string_view title;
    // The title holds the application's name: "Quit %s" reads "Quit Quillmere".
    bool named = false;
    // Empty for an item without a key; shellKeys passes over such rows, whatever their mask says.
    std::string_view key;
    unsigned mask = Cmd;
    // Read for Standard rows only. The other kinds carry a value too, so the kind has to be
    // checked before the action is used.
    StandardAction action = StandardAction::Terminate;
    Condition when = Condition::Always;
};

constexpr Row standard(std::string_view title, StandardAction action, std::string_view key = "",
                       unsigned mask = Cmd) {
    return {Row::Kind::Standard, title, false, key, mask, action, Row::Condition::Always};
}
// Takes the row by value and returns the changed copy, so the calls nest inside a table and the
// table is still a compile-time constant.
constexpr Row named(Row row) {
    row.named = true;
    return row;
}
constexpr Row when(Row row, Row::Condition condition) {
    row.when = condition;
    return row;
}
// The values go by position and must follow the order of Row's fields.
constexpr Row only(Row::Kind kind) {
    return {kind, {}, false, {}, Cmd, {}, Row::Condition::Always};
}
constexpr Row separatorRow = only(Row::Kind::Separator);
constexpr Row gameRows = only(Row::Kind::Game);

using SA = StandardAction;

// Separators are written as if every row were shown. Where Services adds nothing, the two around
// it become neighbours and dropLoneSeparators keeps one of them.
constexpr Row applicationRows[] = {
    named(standard(translatable("About %s"), SA::OrderFrontStandardAboutPanel)),
    only(Row::Kind::Updates),
    separatorRow,
    only(Row::Kind::Services),
    separatorRow,
    named(standard(translatable("Hide %s"), SA::Hide, "h")),
    standard(translatable("Hide Others"), SA::HideOtherApplications, "h", ModifierOption | Cmd),
    standard(translatable("Show All"), SA::UnhideAllApplications),
    separatorRow,
    named(standard(translatable("Quit %s"), SA::Terminate, "q")),
};
constexpr Row fileRows[] = {
    gameRows,
    separatorRow,
    standard(translatable("Close Window"), SA::PerformClose, "w"),
};
constexpr Row editRows[] = {
    standard(translatable("Undo"), SA::Undo, "z"),
    standard(translatable("Redo"), SA::Redo, "z", ModifierShift | Cmd),
    separatorRow,
    standard(translatable("Cut"), SA::Cut, "x"),
    standard(translatable("Copy"), SA::Copy, "c"),
    standard(translatable("Paste"), SA::Paste, "v"),
    standard(translatable("Select All"), SA::SelectAll, "a"),
};
// The developer's row needs no separator before it, because addDeveloperItems brings its own.
constexpr Row viewRows[] = {
    gameRows,
    // F11 as the desktop's own applications have it, with no modifier.
    when(separatorRow, Row::Condition::MayGoFullScreen),
    when(standard(translatable("Enter Full Screen"), SA::ToggleFullScreen, "F11", 0),
         Row::Condition::MayGoFullScreen),
    when(only(Row::Kind::Developer), Row::Condition::DeveloperSession),
};
constexpr Row windowRows[] = {standard(translatable("Minimize"), SA::PerformMiniaturize, "m")};

// The menu bar: each menu's title (the application menu's is the application's name), its
// rows, and what the menu is registered as. The game's own menus come after the row without
// rows.
struct MenuTable {
    // Also the name under which the game's items for this menu are looked up, so it stays
    // untranslated here. An empty title with rows means the application menu; an empty title
    // without rows marks the place of the game's own menus.
    std::string_view title;
    // Only a view: the rows must live as long as the program, as the constants above do.
    // `{&gameRows, 1}` views that single constant as a table of one row.
    std::span<const Row> rows;
    MenuRole role = MenuRole::None;
};
constexpr MenuTable menuBar[] = {
    {{}, applicationRows},
    {translatable("File"), fileRows},
    {translatable("Edit"), editRows},
    {translatable("Options"), {&gameRows, 1}},
    {translatable("View"), viewRows},
    {{}, {}},  // the game's own menus
    {translatable("Window"), windowRows, MenuRole::Windows},
    {translatable("Help"), {&gameRows, 1}, MenuRole::Help},
};

// The developer's session's keys: Reload (Ctrl+R, and F5 as browsers have it) and the Web
// Inspector (Ctrl+Shift+I).
const KeyEquivalent reloadKey{"r", Cmd};
const KeyEquivalent reloadFunctionKey{"F5", 0};
const KeyEquivalent inspectorKey{"i", ModifierShift | Cmd};
// GTK opens the menu bar on F10; the game can't have it.
const KeyEquivalent menuBarKey{"F10", 0};

// `{name}` in a game's title stands for the application's name.
std::string withName(std::string title, const std::string& applicationName) {
    constexpr std::string_view placeholder = "{name}";
    // The search goes on after the inserted name, so a name that itself holds "{name}" can't be
    // replaced without end. In "About {name}" the placeholder is at 6; with "Quillmere" the next
    // search starts at 6 + 9 = 15, the end of the new title.
    for (std::size_t at = title.find(placeholder); at != std::string::npos;
         at = title.find(placeholder, at + applicationName.size())) {
        title.replace(at, placeholder.size(), applicationName);
    }
    return title;
}

// A separator stands only between two items.
void dropLoneSeparators(std::vector<std::shared_ptr<MenuItem>>& items) {
    std::vector<std::shared_ptr<MenuItem>> kept;
    for (auto& item : items) {
        // Compared with the last item kept, not the last one read, so a run of separators shrinks
        // to its first and leading ones vanish. Separator, A, separator, separator, B, separator
        // becomes A, separator, B.
        if (item->isSeparator() && (kept.empty() || kept.back()->isSeparator())) {
            continue;
        }
        kept.push_back(std::move(item));
    }
    // One check is enough: the loop never keeps two separators in a row, so at most one is left at
    // the end.
    if (!kept.empty() && kept.back()->isSeparator()) {
        kept.pop_back();
    }
    items = std::move(kept);
}

// What the rows are made with.
struct Builder {
    // The members refer to makeMainMenu's arguments, so a Builder must not outlive that call.
    // Handlers that stay in the menu take their own copy of the sink.
    const std::string& applicationName;
    const MenuCommandSink& sink;
    const std::shared_ptr<MenuItem>& checkForUpdates;
    menus::StandardActionPerformer& standardActions;
    const std::optional<DeveloperCommands>& developer;
    bool fullScreen;

    // Every title is shown in the player's language: the shell's own from its catalogue, the
    // game's from the translations its folder gives.
    std::string title(const Row& row) const {
        // Translated before the name goes in, so that the text looked up is "Quit %s" and not one
        // that varies with the application.
        std::string shown = Texts::translate(row.title);
        return row.named ? Texts::fill(shown, {applicationName}) : shown;
    }

    bool holds(Row::Condition condition) const {
        switch (condition) {
            case Row::Condition::Always:
                return true;
            case Row::Condition::DeveloperSession:
                return developer.has_value();
            case Row::Condition::MayGoFullScreen:
                return fullScreen;
        }
        // Reached only by a value outside the enumeration. The switch has no default, so a
        // compiler can warn when a new condition lacks its case.
        return false;
    }

    // Appends what one row stands for, which may be nothing, one item or several. `game` is null
    // when the game has no items for this menu.
    void add(const Row& row, const GameMenu* game,
             std::vector<std::shared_ptr<MenuItem>>& items) const {
        using Kind = Row::Kind;
        if (!holds(row.when)) {
            return;
        }
        switch (row.kind) {
            case Kind::Standard:
                // Asked once, while building: an action the front end never performs gets no item.
                // Whether it can be performed at the moment is the item's validation, asked later.
                if (standardActions.performs(row.action)) {
                    items.push_back(Menus::standardItem(
                        title(row), row.action, std::string(row.key), row.mask, standardActions));
                }
                return;
            case Kind::Separator:
                items.push_back(MenuItem::separatorItem());
                return;
            case Kind::Game:
                if (game) {
                    addGameItems(game->items, items);
                }
                return;
            case Kind::Updates:
                // The updater's own item goes in, not a copy, so what the updater changes on it
                // shows in the menu. It must not be null, since dropLoneSeparators reads every
                // item.
                items.push_back(checkForUpdates);
                return;
            case Kind::Services:
                if (standardActions.fillsMenu(MenuRole::Services)) {
                    items.push_back(Menus::makeServicesItem());
                }
                return;
            case Kind::Developer:
                // The dereference relies on the row's DeveloperSession condition, which holds()
                // has checked above. A Developer row without that condition would read an empty
                // optional.
                addDeveloperItems(*developer, items);
                return;
        }
    }

    // Appends the game's entries in their order, calling itself for a submenu, so submenus may be
    // nested.
    void addGameItems(const std::vector<GameItem>& game,
                      std::vector<std::shared_ptr<MenuItem>>& items) const {
        using Kind = GameItem::Kind;
        for (const GameItem& entry : game) {
            switch (entry.kind) {
                case Kind::Command:
                    items.push_back(actionItem(entry, Menus::commandHandler(sink, entry.command)));
                    break;
                case Kind::Toggle: {
                    // The item keeps the option's state, and the handler flips what it finds
                    // there. An option that starts on therefore sends false when first chosen.
                    auto item = actionItem(entry, Menus::optionHandler(sink, entry.command));
                    item->setShowsState(true);
                    item->setState(entry.on ? ControlState::On : ControlState::Off);
                    items.push_back(item);
                    break;
                }
                case Kind::Group: {
                    std::vector<std::shared_ptr<ActionItem>> members;
                    for (std::size_t i = 0; i < entry.items.size(); ++i) {
                        // The position counts within the group, not within the menu: the third
                        // choice sends 2 wherever the group stands.
                        members.push_back(actionItem(
                            entry.items[i], Menus::choiceHandler(sink, entry.command,
                                                                 static_cast<std::int64_t>(i))));
                    }
                    // Comes after the handlers are made, because it wraps each of them. The
                    // members then join the list directly, with no submenu around them.
                    Menus::makeRadioGroup(members, entry.chosen);
                    items.insert(items.end(), members.begin(), members.end());
                    break;
                }
                case Kind::Submenu: {
                    std::vector<std::shared_ptr<MenuItem>> inner;
                    addGameItems(entry.items, inner);
                    // One heading serves both the menu and the item that holds it. The translation
                    // comes first, as the catalogue knows the title with its placeholder.
                    std::string heading = withName(Texts::translate(entry.title), applicationName);
                    auto menu = std::make_shared<Menu>(heading);
                    for (auto& item : inner) {
                        menu->addItem(std::move(item));
                    }
                    auto holder = std::make_shared<MenuItem>(heading);
                    holder->setSubmenu(menu);
                    items.push_back(holder);
                    break;
                }
                case Kind::Separator:
                    items.push_back(MenuItem::separatorItem());
                    break;
            }
        }
    }

    std::shared_ptr<ActionItem> actionItem(const GameItem& entry,
                                           ActionItem::Handler handler) const {
        auto item =
            std::make_shared<ActionItem>(withName(Texts::translate(entry.title), applicationName),
                                         entry.key.key, std::move(handler));
        // Without a key there is nothing for a mask to modify, so the item keeps the one it was
        // made with.
        if (!entry.key.key.empty()) {
            item->setKeyEquivalentModifierMask(entry.key.mask);
        }
        return item;
    }

    // Reload (Ctrl+R, and F5 as browsers have it, through a hidden item that keeps its key),
    // and the Web Inspector when the session has it.
    static void addDeveloperItems(const DeveloperCommands& commands,
                                  std::vector<std::shared_ptr<MenuItem>>& items) {
        auto run = [](std::function<void()> command) {
            // The handler owns a copy of the command and so doesn't depend on `commands` staying
            // alive. The check matters because calling an empty std::function throws.
            return [command = std::move(command)](ActionItem&) {
                if (command) {
                    command();
                }
            };
        };
        auto item = [&](const std::string& title, const KeyEquivalent& key) {
            auto made = std::make_shared<ActionItem>(title, key.key, nullptr);
            made->setKeyEquivalentModifierMask(key.mask);
            return made;
        };
        // Sets these items off from the rows above. If nothing stands above, dropLoneSeparators
        // takes it away again.
        items.push_back(MenuItem::separatorItem());
        auto reload = item(tr("Reload"), reloadKey);
        reload->setHandler(run(commands.reload));
        items.push_back(reload);
        // An item carries one key, so the second key for the same command needs a second item.
        auto reloadByFunctionKey = item(tr("Reload"), reloadFunctionKey);
        reloadByFunctionKey->setHandler(run(commands.reload));
        reloadByFunctionKey->setHidden(true);
        items.push_back(reloadByFunctionKey);
        if (commands.showInspector) {
            auto inspector = item(tr("Web Inspector"), inspectorKey);
            inspector->setHandler(run(commands.showInspector));
            items.push_back(inspector);
        }
    }
};

}  // namespace

std::shared_ptr<MenuItem> Menus::standardItem(const std::string& title, StandardAction action,
                                              const std::string& key, unsigned mask,
                                              menus::StandardActionPerformer& performer) {
    // The performer is the platform's, which outlives every menu.
    auto item = std::make_shared<MenuItem>(
        title, key, [&performer, action](MenuItem&) { performer.perform(action); });
    item->setKeyEquivalentModifierMask(mask);
    item->setStandardAction(action);
    // Asks the performer anew at each validation, so Close Window follows whether there is a
    // window.
    item->setValidation(
        [&performer, action](const MenuItem&) { return performer.canPerform(action); });
    return item;
}

std::shared_ptr<Menu> Menus::makeMainMenu(const std::string& applicationName,
                                          const GameMenuBar& game, const MenuCommandSink& sink,
                                          const std::shared_ptr<MenuItem>& checkForUpdates,
                                          menus::StandardActionPerformer& standardActions,
                                          const std::optional<DeveloperCommands>& developer,
                                          bool fullScreen) {
    // Filled by position, in the order of Builder's members.
    Builder builder{applicationName, sink, checkForUpdates, standardActions, developer, fullScreen};
    auto mainMenu = std::make_shared<Menu>();
    auto add = [&](const std::string& title, std::vector<std::shared_ptr<MenuItem>> items,
                   MenuRole role) {
        // Must come before the test for emptiness: a menu of separators alone becomes empty here
        // and is left out.
        dropLoneSeparators(items);
        if (!items.empty()) {
            addMenu(title, items, *mainMenu)->setRole(role);
        }
    };
    for (const MenuTable& table : menuBar) {
        // Both must be empty. The title alone would also match the application menu, whose items
        // would then be lost.
        if (table.title.empty() && table.rows.empty()) {
            for (const GameMenu& own : game.menus) {
                // Menus not marked as the game's own add their items to a shell menu instead,
                // through shellMenu below.
                if (own.own) {
                    std::vector<std::shared_ptr<MenuItem>> items;
                    builder.addGameItems(own.items, items);
                    add(withName(Texts::translate(own.title), applicationName), std::move(items),
                        MenuRole::None);
                }
            }
            continue;
        }
        std::vector<std::shared_ptr<MenuItem>> items;
        // Looked up by the table's title before translation, so the match doesn't depend on the
        // player's language. For the application menu the result goes unused, as its table has no
        // Game row.
        const GameMenu* gameMenu = game.shellMenu(table.title);
        for (const Row& row : table.rows) {
            builder.add(row, gameMenu, items);
        }
        std::string title = table.title.empty() ? applicationName : Texts::translate(table.title);
        add(title, std::move(items), table.role);
    }
    return mainMenu;
}

// Row conditions and the performer are not consulted, so a key counts as the shell's even in a run
// that doesn't show its item: F11 is listed for a game that can't go full screen.
std::vector<KeyEquivalent> Menus::shellKeys() {
    std::vector<KeyEquivalent> keys;
    for (const MenuTable& table : menuBar) {
        for (const Row& row : table.rows) {
            if (row.kind == Row::Kind::Standard && !row.key.empty()) {
                KeyEquivalent key{std::string(row.key), row.mask};
                // Key and mask are compared together, so Undo and Redo, both on "z", give two
                // entries.
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                    keys.push_back(key);
                }
            }
        }
    }
    // These belong to no Standard row and have to be listed by hand; a new developer's key must be
    // added here too.
    for (const KeyEquivalent& key : {reloadKey, reloadFunctionKey, inspectorKey, menuBarKey}) {
        keys.push_back(key);
    }
    return keys;
}

// Returns the inner menu and not its holder, so that the caller can still give it a role.
std::shared_ptr<Menu> Menus::addMenu(const std::string& title,
                                     const std::vector<std::shared_ptr<MenuItem>>& items,
                                     Menu& mainMenu) {
    auto menu = std::make_shared<Menu>(title);
    for (const auto& item : items) {
        menu->addItem(item);
    }
    auto holder = std::make_shared<MenuItem>(title);
    holder->setSubmenu(menu);
    mainMenu.addItem(holder);
    return menu;
}

std::shared_ptr<MenuItem> Menus::makeServicesItem() {
    std::string title = tr("Services");
    auto item = std::make_shared<MenuItem>(title);
    auto services = std::make_shared<Menu>(title);
    services->setRole(MenuRole::Services);
    item->setSubmenu(services);
    return item;
}

ActionItem::Handler Menus::commandHandler(MenuCommandSink sink, std::string command) {
    return
        [sink = std::move(sink), command = std::move(command)](ActionItem&) { sink(command, {}); };
}

// The handler works on the item it is passed and captures none. Holding its own item would make a
// cycle that never frees it.
ActionItem::Handler Menus::optionHandler(MenuCommandSink sink, std::string command) {
    return [sink = std::move(sink), command = std::move(command)](ActionItem& item) {
        toggleOption(item, sink, command);
    };
}

ActionItem::Handler Menus::choiceHandler(MenuCommandSink sink, std::string command,
                                         std::int64_t position) {
    return [sink = std::move(sink), command = std::move(command), position](ActionItem&) {
        sink(command, {position});
    };
}

void Menus::toggleOption(ActionItem& item, const MenuCommandSink& sink,
                         const std::string& command) {
    // The flip comes first because the line below reads the state back to send it.
    item.setState(item.state() == ControlState::On ? ControlState::Off : ControlState::On);
    sink(command, {item.state() == ControlState::On});
}

// Call it once for a group, after the items have their handlers: a second call would wrap the
// handlers again. A `selected` past the last item leaves all of them off until one is chosen.
void Menus::makeRadioGroup(const std::vector<std::shared_ptr<ActionItem>>& items,
                           std::size_t selected) {
    auto group = std::make_shared<RadioGroup>(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        ActionItem& item = *items[i];
        item.joinRadioGroup(group, i);
        item.setShowsState(true);
        item.setState(i == selected ? ControlState::On : ControlState::Off);
        // Copied before setHandler replaces it, since the new handler has to call it.
        ActionItem::Handler previous = item.handler();
        item.setHandler([previous](ActionItem& chosen) {
            // The group is found through the chosen item and not captured, which leaves the item's
            // own membership as what keeps it alive.
            if (const auto& members = chosen.radioGroup()) {
                members->select(chosen);
            }
            if (previous) {
                previous(chosen);
            }
        });
    }
}

}  // namespace qm::menus
