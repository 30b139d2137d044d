#include "menus/Menus.h"

#include <array>

#include "menus/RadioGroup.h"
#include "updates/Updater.h"

namespace qm::menus {

namespace {

std::shared_ptr<ActionItem> actionItem(const std::string& title, const std::string& key,
                                       ActionItem::Handler handler) {
    return std::make_shared<ActionItem>(title, key, std::move(handler));
}

std::shared_ptr<MenuItem> separator() {
    return MenuItem::separatorItem();
}

// The developer's items: reload, a hidden second key for it, and the inspector.
std::vector<std::shared_ptr<MenuItem>> developerItems(const DeveloperCommands& commands) {
    auto run = [](std::function<void()> command) {
        return [command = std::move(command)](ActionItem&) {
            if (command) {
                command();
            }
        };
    };
    std::vector<std::shared_ptr<MenuItem>> items = {MenuItem::separatorItem()};
    items.push_back(actionItem("Reload", "r", run(commands.reload)));
    // A hidden item keeps its key: F5 reloads too, without a second line in the menu.
    auto reloadKey = actionItem("Reload", "F5", run(commands.reload));
    reloadKey->setKeyEquivalentModifierMask(0);
    reloadKey->setHidden(true);
    items.push_back(reloadKey);
    if (commands.showInspector) {
        auto inspector = actionItem("Web Inspector", "i", run(commands.showInspector));
        inspector->setKeyEquivalentModifierMask(ModifierShift | ModifierCommand);
        items.push_back(inspector);
    }
    return items;
}

}  // namespace

std::shared_ptr<MenuItem> Menus::standardItem(const std::string& title, StandardAction action,
                                              const std::string& key, unsigned mask) {
    auto item =
        std::make_shared<MenuItem>(title, std::string(StandardActions::selector(action)), key);
    item->setKeyEquivalentModifierMask(mask);
    return item;
}

std::shared_ptr<Menu> Menus::makeMainMenu(const MenuCommandSink& sink, Updater& updater,
                                          const std::optional<DeveloperCommands>& developer) {
    auto mainMenu = std::make_shared<Menu>();

    auto about = standardItem("About Quillmere", StandardAction::OrderFrontStandardAboutPanel, "",
                              ModifierCommand);
    auto checkForUpdates = updater.makeCheckForUpdatesItem();
    addMenu("Quillmere",
            {about, checkForUpdates, separator(), makeServicesItem(), separator(),
             standardItem("Hide Quillmere", StandardAction::Hide, "h", ModifierCommand),
             standardItem("Hide Others", StandardAction::HideOtherApplications, "h",
                          ModifierOption | ModifierCommand),
             standardItem("Show All", StandardAction::UnhideAllApplications, "", ModifierCommand),
             separator(),
             standardItem("Quit Quillmere", StandardAction::Terminate, "q", ModifierCommand)},
            *mainMenu);

    static constexpr std::array<const char*, 4> levels = {"Moron", "Basic", "Advanced", "Expert"};
    std::vector<std::shared_ptr<ActionItem>> difficulty;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        difficulty.push_back(actionItem(levels[level], "",
                                        difficultyHandler(sink, static_cast<std::int64_t>(level))));
    }
    makeRadioGroup(difficulty, 2);
    auto difficultyHolder = std::make_shared<MenuItem>("Difficulty", "", "");
    auto difficultyMenu = std::make_shared<Menu>("Difficulty");
    for (const auto& item : difficulty) {
        difficultyMenu->addItem(item);
    }
    difficultyHolder->setSubmenu(difficultyMenu);

    addMenu("File",
            {actionItem("New Game", "n", commandHandler(sink, "new-game")), separator(),
             difficultyHolder, separator(),
             standardItem("Close Window", StandardAction::PerformClose, "w", ModifierCommand)},
            *mainMenu);

    addMenu("Edit",
            {standardItem("Undo", StandardAction::Undo, "z", ModifierCommand),
             standardItem("Redo", StandardAction::Redo, "z", ModifierShift | ModifierCommand),
             separator(), standardItem("Cut", StandardAction::Cut, "x", ModifierCommand),
             standardItem("Copy", StandardAction::Copy, "c", ModifierCommand),
             standardItem("Paste", StandardAction::Paste, "v", ModifierCommand),
             standardItem("Select All", StandardAction::SelectAll, "a", ModifierCommand)},
            *mainMenu);

    auto option = [&](const char* title, const char* command, ControlState state) {
        auto item = actionItem(title, "", optionHandler(sink, command));
        item->setShowsState(true);
        item->setState(state);
        return item;
    };
    addMenu("Options",
            {option("Sound", "sound", ControlState::On),
             option("Animate Cards", "animate-cards", ControlState::On),
             option("Keep Cards Sorted", "keep-sorted", ControlState::On),
             option("Auto Coup Fourre", "auto-coup", ControlState::On), separator(),
             option("Gin Rummy Rules", "gin-rummy", ControlState::Off)},
            *mainMenu);

    std::vector<std::shared_ptr<MenuItem>> view = {
        actionItem("Scores", "s", commandHandler(sink, "show-scores")),
        actionItem("Card Counts", "k", commandHandler(sink, "show-card-counts"))};
    if (developer) {
        auto extra = developerItems(*developer);
        view.insert(view.end(), extra.begin(), extra.end());
    }
    addMenu("View", view, *mainMenu);

    auto window = addMenu(
        "Window",
        {standardItem("Minimize", StandardAction::PerformMiniaturize, "m", ModifierCommand)},
        *mainMenu);
    window->setRole(MenuRole::Windows);

    auto help = addMenu("Help",
                        {actionItem("How to Play", "", commandHandler(sink, "help")),
                         actionItem("About Quillmere", "", commandHandler(sink, "about"))},
                        *mainMenu);
    help->setRole(MenuRole::Help);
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
