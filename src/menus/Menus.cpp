#include "menus/Menus.h"

#include <array>
#include <span>

#include "common/Texts.h"
#include "menus/RadioGroup.h"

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
        Updates,     // "Check for Updates…", the item the updater made
        Services,    // the empty "Services" menu
        Developer,   // a developer's session's items; nothing in a player's run
    };
    Kind kind = Kind::Separator;
    std::string_view title;
    // The title holds the application's name: "Quit %s" reads "Quit Quillmere".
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
    command("New Game", "new-game", "n"),
    separatorRow,
    only(Row::Kind::Difficulty),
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
    only(Row::Kind::Developer),
};
constexpr Row windowRows[] = {standard(translatable("Minimize"), SA::PerformMiniaturize, "m")};
constexpr Row helpRows[] = {
    command("How to Play", "help"),
    named(command("About %s", "about")),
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
    {translatable("File"), fileRows},
    {translatable("Edit"), editRows},
    {"Options", optionRows},
    {translatable("View"), viewRows},
    {translatable("Window"), windowRows, MenuRole::Windows},
    {translatable("Help"), helpRows, MenuRole::Help},
};

// The difficulty levels; a level is its place in this list.
constexpr std::array<std::string_view, 4> levels = {"Moron", "Basic", "Advanced", "Expert"};
constexpr std::size_t initialLevel = 2;
// The game's own, like the levels: its folder translates them.
constexpr std::string_view difficultyTitle = "Difficulty";

// What the rows are made with.
struct Builder {
    const std::string& applicationName;
    const MenuCommandSink& sink;
    const std::shared_ptr<MenuItem>& checkForUpdates;
    const std::optional<DeveloperCommands>& developer;

    // Every title is shown in the player's language: the shell's own from its catalogue, the
    // game's from the translations its folder gives.
    std::string title(const Row& row) const {
        std::string shown = Texts::translate(row.title);
        return row.named ? Texts::fill(shown, {applicationName}) : shown;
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
                items.push_back(checkForUpdates);
                return;
            case Kind::Services:
                items.push_back(Menus::makeServicesItem());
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
                actionItem(Texts::translate(levels[level]), "",
                           Menus::difficultyHandler(sink, static_cast<std::int64_t>(level))));
        }
        Menus::makeRadioGroup(members, initialLevel);
        std::string difficulty = Texts::translate(difficultyTitle);
        auto menu = std::make_shared<Menu>(difficulty);
        for (const auto& member : members) {
            menu->addItem(member);
        }
        auto holder = std::make_shared<MenuItem>(difficulty, "", "");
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
        items.push_back(actionItem(tr("Reload"), "r", run(commands.reload)));
        auto reloadKey = actionItem(tr("Reload"), "F5", run(commands.reload));
        reloadKey->setKeyEquivalentModifierMask(0);
        reloadKey->setHidden(true);
        items.push_back(reloadKey);
        if (commands.showInspector) {
            auto inspector = actionItem(tr("Web Inspector"), "i", run(commands.showInspector));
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
                                          const MenuCommandSink& sink,
                                          const std::shared_ptr<MenuItem>& checkForUpdates,
                                          const std::optional<DeveloperCommands>& developer) {
    Builder builder{applicationName, sink, checkForUpdates, developer};
    auto mainMenu = std::make_shared<Menu>();
    for (const MenuTable& table : menuBar) {
        std::vector<std::shared_ptr<MenuItem>> items;
        for (const Row& row : table.rows) {
            builder.add(row, items);
        }
        std::string title = table.title.empty() ? applicationName : Texts::translate(table.title);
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
    std::string title = tr("Services");
    auto item = std::make_shared<MenuItem>(title, "", "");
    auto services = std::make_shared<Menu>(title);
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
