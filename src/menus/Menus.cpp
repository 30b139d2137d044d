#include "menus/Menus.h"

#include <array>

#include "updates/Updater.h"

namespace qm::menus {

namespace {

std::shared_ptr<MenuItem> standardItem(const std::string& title, const std::string& action,
                                       const std::string& key, unsigned mask) {
    auto item = std::make_shared<MenuItem>(title, action, key);
    item->setKeyEquivalentModifierMask(mask);
    return item;
}

std::shared_ptr<ActionItem> actionItem(const std::string& title, const std::string& key,
                                       ActionItem::Handler handler) {
    return std::make_shared<ActionItem>(title, key, std::move(handler));
}

std::shared_ptr<MenuItem> separator() {
    return MenuItem::separatorItem();
}

}  // namespace

std::shared_ptr<Menu> Menus::makeMainMenu(const MenuCommandSink& sink, Updater& updater) {
    auto mainMenu = std::make_shared<Menu>();

    auto about =
        standardItem("About Quillmere", "orderFrontStandardAboutPanel:", "", ModifierCommand);
    auto checkForUpdates = updater.makeCheckForUpdatesItem();
    addMenu("Quillmere",
            {about, checkForUpdates, separator(), makeServicesItem(), separator(),
             standardItem("Hide Quillmere", "hide:", "h", ModifierCommand),
             standardItem("Hide Others", "hideOtherApplications:", "h",
                          ModifierOption | ModifierCommand),
             standardItem("Show All", "unhideAllApplications:", "", ModifierCommand), separator(),
             standardItem("Quit Quillmere", "terminate:", "q", ModifierCommand)},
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
             standardItem("Close Window", "performClose:", "w", ModifierCommand)},
            *mainMenu);

    addMenu("Edit",
            {standardItem("Undo", "undo:", "z", ModifierCommand),
             standardItem("Redo", "redo:", "z", ModifierShift | ModifierCommand), separator(),
             standardItem("Cut", "cut:", "x", ModifierCommand),
             standardItem("Copy", "copy:", "c", ModifierCommand),
             standardItem("Paste", "paste:", "v", ModifierCommand),
             standardItem("Select All", "selectAll:", "a", ModifierCommand)},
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

    addMenu("View",
            {actionItem("Scores", "s", commandHandler(sink, "show-scores")),
             actionItem("Card Counts", "k", commandHandler(sink, "show-card-counts"))},
            *mainMenu);

    auto window =
        addMenu("Window", {standardItem("Minimize", "performMiniaturize:", "m", ModifierCommand)},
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
    std::vector<std::weak_ptr<ActionItem>> group(items.begin(), items.end());
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->setState(i == selected ? ControlState::On : ControlState::Off);
    }
    for (const auto& item : items) {
        ActionItem::Handler previous = item->handler();
        item->setShowsState(true);
        item->setRadioGroup(group);
        // The group is held weakly: the items own their handlers, and the menu owns them.
        item->setHandler([group, previous](ActionItem& chosen) {
            for (const auto& weak : group) {
                if (auto member = weak.lock()) {
                    member->setState(member.get() == &chosen ? ControlState::On
                                                             : ControlState::Off);
                }
            }
            if (previous) {
                previous(chosen);
            }
        });
    }
}

}  // namespace qm::menus
