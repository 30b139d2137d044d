#include "menus/Menus.h"

#include <array>
#include <span>

#include "menus/RadioGroup.h"
#include "updates/Updater.h"

namespace qm::menus {

namespace {

constexpr unsigned Cmd = ModifierCommand;

// One place of a menu, as data: the menus read as their tables do.
struct Row {
    enum class Kind {
        Standard,  // a standard action with no target of its own
        Command,   // sends a command to the page
        Option,    // flips its own mark, then sends it
        Separator,
        Difficulty,  // the "Difficulty" holder and its radio group of levels
        Updates,     // "Check for Updates…", made by the Updater
        Services,    // the empty "Services" menu
        Developer,   // a developer's session's items; nothing in a player's run
        FullScreen,  // "Enter Full Screen", for a game that may go full screen
    };
    Kind kind = Kind::Separator;
    std::string_view title;
    // The title is followed by the application's name: "Quit" reads "Quit Quillmere".
    bool named = false;
    std::string_view key;
    unsigned mask = Cmd;
    StandardAction action = StandardAction::Terminate;
    std::string_view command;
    ControlState state = ControlState::Off;
};

constexpr Row standard(std::string_view title, StandardAction action, std::string_view key = "",
                       unsigned mask = Cmd) {
    return {Row::Kind::Standard, title, false, key, mask, action, {}, ControlState::Off};
}
constexpr Row named(Row row) {
    row.named = true;
    return row;
}
constexpr Row command(std::string_view title, std::string_view command, std::string_view key = "") {
    return {Row::Kind::Command, title, false, key, Cmd, {}, command, ControlState::Off};
}
constexpr Row option(std::string_view title, std::string_view command, ControlState state) {
    return {Row::Kind::Option, title, false, "", Cmd, {}, command, state};
}
constexpr Row only(Row::Kind kind) {
    return {kind, {}, false, {}, Cmd, {}, {}, ControlState::Off};
}
constexpr Row separatorRow = only(Row::Kind::Separator);

using SA = StandardAction;

constexpr Row applicationRows[] = {
    named(standard("About", SA::OrderFrontStandardAboutPanel)),
    only(Row::Kind::Updates),
    separatorRow,
    only(Row::Kind::Services),
    separatorRow,
    named(standard("Hide", SA::Hide, "h")),
    standard("Hide Others", SA::HideOtherApplications, "h", ModifierOption | Cmd),
    standard("Show All", SA::UnhideAllApplications),
    separatorRow,
    named(standard("Quit", SA::Terminate, "q")),
};
constexpr Row fileRows[] = {
    command("New Game", "new-game", "n"),
    separatorRow,
    only(Row::Kind::Difficulty),
    separatorRow,
    standard("Close Window", SA::PerformClose, "w"),
};
constexpr Row editRows[] = {
    standard("Undo", SA::Undo, "z"),
    standard("Redo", SA::Redo, "z", ModifierShift | Cmd),
    separatorRow,
    standard("Cut", SA::Cut, "x"),
    standard("Copy", SA::Copy, "c"),
    standard("Paste", SA::Paste, "v"),
    standard("Select All", SA::SelectAll, "a"),
};
constexpr Row optionRows[] = {
    option("Sound", "sound", ControlState::On),
    option("Animate Cards", "animate-cards", ControlState::On),
    option("Keep Cards Sorted", "keep-sorted", ControlState::On),
    option("Auto Coup Fourre", "auto-coup", ControlState::On),
    separatorRow,
    option("Gin Rummy Rules", "gin-rummy", ControlState::Off),
};
constexpr Row viewRows[] = {
    command("Scores", "show-scores", "s"),
    command("Card Counts", "show-card-counts", "k"),
    only(Row::Kind::FullScreen),
    only(Row::Kind::Developer),
};
constexpr Row windowRows[] = {standard("Minimize", SA::PerformMiniaturize, "m")};
constexpr Row helpRows[] = {
    command("How to Play", "help"),
    named(command("About", "about")),
};

// The menu bar: each menu's title (the application menu's is the application's name), its
// rows, and what the menu is registered as.
struct MenuTable {
    std::string_view title;
    std::span<const Row> rows;
    MenuRole role = MenuRole::None;
};
constexpr MenuTable menuBar[] = {
    {{}, applicationRows},
    {"File", fileRows},
    {"Edit", editRows},
    {"Options", optionRows},
    {"View", viewRows},
    {"Window", windowRows, MenuRole::Windows},
    {"Help", helpRows, MenuRole::Help},
};

// The difficulty levels; a level is its place in this list.
constexpr std::array<std::string_view, 4> levels = {"Moron", "Basic", "Advanced", "Expert"};
constexpr std::size_t initialLevel = 2;

// What the rows are made with.
struct Builder {
    const std::string& applicationName;
    const MenuCommandSink& sink;
    Updater& updater;
    const std::optional<DeveloperCommands>& developer;
    bool fullScreen;

    std::string title(const Row& row) const {
        return row.named ? std::string(row.title) + " " + applicationName : std::string(row.title);
    }

    void add(const Row& row, std::vector<std::shared_ptr<MenuItem>>& items) const {
        using Kind = Row::Kind;
        switch (row.kind) {
            case Kind::Standard:
                items.push_back(
                    Menus::standardItem(title(row), row.action, std::string(row.key), row.mask));
                return;
            case Kind::Command:
                items.push_back(actionItem(title(row), row.key,
                                           Menus::commandHandler(sink, std::string(row.command))));
                return;
            case Kind::Option: {
                auto item = actionItem(title(row), row.key,
                                       Menus::optionHandler(sink, std::string(row.command)));
                item->setShowsState(true);
                item->setState(row.state);
                items.push_back(item);
                return;
            }
            case Kind::Separator:
                items.push_back(MenuItem::separatorItem());
                return;
            case Kind::Difficulty:
                items.push_back(difficultyHolder());
                return;
            case Kind::Updates:
                items.push_back(updater.makeCheckForUpdatesItem());
                return;
            case Kind::Services:
                items.push_back(Menus::makeServicesItem());
                return;
            case Kind::FullScreen:
                if (fullScreen) {
                    // F11 as the desktop's own applications have it, with no modifier.
                    items.push_back(MenuItem::separatorItem());
                    items.push_back(Menus::standardItem(
                        "Enter Full Screen", StandardAction::ToggleFullScreen, "F11", 0));
                }
                return;
            case Kind::Developer:
                if (developer) {
                    addDeveloperItems(*developer, items);
                }
                return;
        }
    }

    static std::shared_ptr<ActionItem> actionItem(const std::string& title, std::string_view key,
                                                  ActionItem::Handler handler) {
        return std::make_shared<ActionItem>(title, std::string(key), std::move(handler));
    }

    std::shared_ptr<MenuItem> difficultyHolder() const {
        std::vector<std::shared_ptr<ActionItem>> members;
        for (std::size_t level = 0; level < levels.size(); ++level) {
            members.push_back(
                actionItem(std::string(levels[level]), "",
                           Menus::difficultyHandler(sink, static_cast<std::int64_t>(level))));
        }
        Menus::makeRadioGroup(members, initialLevel);
        auto menu = std::make_shared<Menu>("Difficulty");
        for (const auto& member : members) {
            menu->addItem(member);
        }
        auto holder = std::make_shared<MenuItem>("Difficulty", "", "");
        holder->setSubmenu(menu);
        return holder;
    }

    // Reload (Ctrl+R, and F5 as browsers have it, through a hidden item that keeps its key),
    // and the Web Inspector when the session has it.
    static void addDeveloperItems(const DeveloperCommands& commands,
                                  std::vector<std::shared_ptr<MenuItem>>& items) {
        auto run = [](std::function<void()> command) {
            return [command = std::move(command)](ActionItem&) {
                if (command) {
                    command();
                }
            };
        };
        items.push_back(MenuItem::separatorItem());
        items.push_back(actionItem("Reload", "r", run(commands.reload)));
        auto reloadKey = actionItem("Reload", "F5", run(commands.reload));
        reloadKey->setKeyEquivalentModifierMask(0);
        reloadKey->setHidden(true);
        items.push_back(reloadKey);
        if (commands.showInspector) {
            auto inspector = actionItem("Web Inspector", "i", run(commands.showInspector));
            inspector->setKeyEquivalentModifierMask(ModifierShift | ModifierCommand);
            items.push_back(inspector);
        }
    }
};

}  // namespace

std::shared_ptr<MenuItem> Menus::standardItem(const std::string& title, StandardAction action,
                                              const std::string& key, unsigned mask) {
    auto item =
        std::make_shared<MenuItem>(title, std::string(StandardActions::selector(action)), key);
    item->setKeyEquivalentModifierMask(mask);
    return item;
}

std::shared_ptr<Menu> Menus::makeMainMenu(const std::string& applicationName,
                                          const MenuCommandSink& sink, Updater& updater,
                                          const std::optional<DeveloperCommands>& developer,
                                          bool fullScreen) {
    Builder builder{applicationName, sink, updater, developer, fullScreen};
    auto mainMenu = std::make_shared<Menu>();
    for (const MenuTable& table : menuBar) {
        std::vector<std::shared_ptr<MenuItem>> items;
        for (const Row& row : table.rows) {
            builder.add(row, items);
        }
        std::string title = table.title.empty() ? applicationName : std::string(table.title);
        addMenu(title, items, *mainMenu)->setRole(table.role);
    }
    return mainMenu;
}

std::shared_ptr<Menu> Menus::addMenu(const std::string& title,
                                     const std::vector<std::shared_ptr<MenuItem>>& items,
                                     Menu& mainMenu) {
    auto menu = std::make_shared<Menu>(title);
    for (const auto& item : items) {
        menu->addItem(item);
    }
    auto holder = std::make_shared<MenuItem>(title, "", "");
    holder->setSubmenu(menu);
    mainMenu.addItem(holder);
    return menu;
}

std::shared_ptr<MenuItem> Menus::makeServicesItem() {
    auto item = std::make_shared<MenuItem>("Services", "", "");
    auto services = std::make_shared<Menu>("Services");
    services->setRole(MenuRole::Services);
    item->setSubmenu(services);
    return item;
}

ActionItem::Handler Menus::commandHandler(MenuCommandSink sink, std::string command) {
    return
        [sink = std::move(sink), command = std::move(command)](ActionItem&) { sink(command, {}); };
}

ActionItem::Handler Menus::optionHandler(MenuCommandSink sink, std::string command) {
    return [sink = std::move(sink), command = std::move(command)](ActionItem& item) {
        toggleOption(item, sink, command);
    };
}

ActionItem::Handler Menus::difficultyHandler(MenuCommandSink sink, std::int64_t level) {
    return [sink = std::move(sink), level](ActionItem&) { sink("difficulty", {level}); };
}

void Menus::toggleOption(ActionItem& item, const MenuCommandSink& sink,
                         const std::string& command) {
    item.setState(item.state() == ControlState::On ? ControlState::Off : ControlState::On);
    sink(command, {item.state() == ControlState::On});
}

void Menus::makeRadioGroup(const std::vector<std::shared_ptr<ActionItem>>& items,
                           std::size_t selected) {
    auto group = std::make_shared<RadioGroup>(items);
    for (std::size_t i = 0; i < items.size(); ++i) {
        ActionItem& item = *items[i];
        item.joinRadioGroup(group, i);
        item.setShowsState(true);
        item.setState(i == selected ? ControlState::On : ControlState::Off);
        ActionItem::Handler previous = item.handler();
        item.setHandler([previous](ActionItem& chosen) {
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
