/*
 * Checks the main menu of the running application: which items it holds, what their keys are, and
 * what happens when they are fired. The application runs on a fake platform that records what the
 * page was sent and which standard actions the front end was asked to perform. Menus are flattened
 * into rows so that a whole menu can be compared at once, while the behaviour tests fetch single
 * items by position and fire them. Positions count from 0 and include separators, so adding an
 * item means going through the indices as well as the expected rows. Later tests start
 * applications of their own with other command lines or information dictionaries, to see which
 * items come and go.
 */
#include <gtest/gtest.h>

#include <variant>

#include "menus/Menus.h"
#include "menus/RadioGroup.h"
#include "menus/ToolkitKeys.h"
#include "unit/AppFixture.h"
#include "unit/ScratchFolder.h"
#include "updates/Updater.h"

namespace qm::menus {
namespace {

using nlohmann::json;

// What an item does: a standard action, a game command ("fire"), checking for updates, or
// nothing but holding a submenu ("").
using Action = std::variant<std::string, StandardAction>;
// Handlers can't be compared, so these strings stand for the kind of item. Which command a "fire"
// item really sends is checked by EveryGameItemSendsItsCommand.
const Action fire = std::string("fire");
const Action checkForUpdates = std::string("updates");

struct Row {
    std::string title;  // "-" for a separator
    std::string key;
    // Items without a key have Command here too, because that is the mask an item starts with.
    // Only separators are given 0 along with an empty key, by rows().
    unsigned mask;
    Action action;
};

constexpr unsigned Cmd = ModifierCommand;
using SA = StandardAction;

// The order of the questions sorts the items: standard actions first, then game commands, which
// are ActionItems. Whatever is left but still activates is taken for the update check, so a new
// kind of item would be reported as that until it gets a branch of its own here.
Action actionOf(const MenuItem& item) {
    if (auto standard = item.standardAction()) {
        return *standard;
    }
    if (dynamic_cast<const ActionItem*>(&item) != nullptr) {
        return fire;
    }
    return item.activates() ? checkForUpdates : Action(std::string());
}

std::vector<Row> rows(const Menu& menu) {
    std::vector<Row> result;
    for (const auto& item : menu.items()) {
        if (item->isSeparator()) {
            // A separator gets a fixed row, whatever title or mask the item itself reports.
            result.push_back({"-", "", 0, std::string()});
        } else {
            result.push_back({item->title(), item->keyEquivalent(),
                              item->keyEquivalentModifierMask(), actionOf(*item)});
        }
    }
    return result;
}

void expectRows(const Menu& menu, const std::vector<Row>& expected) {
    auto actual = rows(menu);
    // The loop indexes `actual` by the size of `expected`, so the sizes must agree first. ASSERT
    // leaves just this helper: the calling test goes on with its next menu.
    ASSERT_EQ(actual.size(), expected.size()) << menu.title();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].title, expected[i].title) << menu.title() << " #" << i + 1;
        EXPECT_EQ(actual[i].key, expected[i].key) << expected[i].title;
        EXPECT_EQ(actual[i].mask, expected[i].mask) << expected[i].title;
        EXPECT_TRUE(actual[i].action == expected[i].action) << expected[i].title;
    }
}

struct MenuBar : ::testing::Test {
    testing::LaunchedApp app;
    // Declared after `app`, because members are set up in that order and this one reads the menu
    // of the application already launched.
    std::shared_ptr<Menu> main = app.platform.fakeApplication.mainMenu;

    // In the default bar, 0 is the application's menu, 1 File, 2 Edit, 3 Options, 4 View, 5 Window
    // and 6 Help. at() throws on an index past the end.
    std::shared_ptr<Menu> menu(std::size_t index) { return main->items().at(index)->submenu(); }
    std::shared_ptr<ActionItem> item(std::size_t menuIndex, std::size_t itemIndex) {
        // The cast gives null for an entry that is no ActionItem, such as a separator or a
        // standard action, so those can't be fetched this way.
        return std::dynamic_pointer_cast<ActionItem>(menu(menuIndex)->items().at(itemIndex));
    }
    std::shared_ptr<ActionItem> level(std::size_t index) {
        // The levels hang under Difficulty, the third entry of File, after New Game and a
        // separator.
        return std::dynamic_pointer_cast<ActionItem>(
            menu(1)->items().at(2)->submenu()->items().at(index));
    }
    // The lists the page was sent, in order.
    std::vector<json> sent() {
        std::vector<json> lists;
        for (const auto& call : app.webView().dispatched()) {
            // Checked here so that every test that reads the lists also makes sure that the page
            // heard them under this one event.
            EXPECT_EQ(call.event, "menu-command");
            lists.push_back(call.arguments);
        }
        return lists;
    }
};

TEST_F(MenuBar, HoldsTheSevenMenusWithTheirItems) {
    ASSERT_TRUE(main);
    EXPECT_EQ(main->title(), "");
    expectRows(*main, {{"Quillmere", "", Cmd, std::string()},
                       {"File", "", Cmd, std::string()},
                       {"Edit", "", Cmd, std::string()},
                       {"Options", "", Cmd, std::string()},
                       {"View", "", Cmd, std::string()},
                       {"Window", "", Cmd, std::string()},
                       {"Help", "", Cmd, std::string()}});
    // The title exists twice, on the item in the bar and on the menu it opens, and the two must
    // not drift apart.
    for (const auto& holder : main->items()) {
        EXPECT_EQ(holder->submenu()->title(), holder->title());
    }
    // Hide and Hide Others share "h", as Undo and Redo share "z" below. The mask alone tells them
    // apart, which is why it is part of every row.
    expectRows(*menu(0), {{"About Quillmere", "", Cmd, SA::OrderFrontStandardAboutPanel},
                          {"Check for Updates\u2026", "", Cmd, checkForUpdates},
                          {"-", "", 0, std::string()},
                          {"Services", "", Cmd, std::string()},
                          {"-", "", 0, std::string()},
                          {"Hide Quillmere", "h", Cmd, SA::Hide},
                          {"Hide Others", "h", ModifierOption | Cmd, SA::HideOtherApplications},
                          {"Show All", "", Cmd, SA::UnhideAllApplications},
                          {"-", "", 0, std::string()},
                          {"Quit Quillmere", "q", Cmd, SA::Terminate}});
    expectRows(*menu(1), {{"New Game", "n", Cmd, fire},
                          {"-", "", 0, std::string()},
                          {"Difficulty", "", Cmd, std::string()},
                          {"-", "", 0, std::string()},
                          {"Close Window", "w", Cmd, SA::PerformClose}});
    expectRows(*menu(1)->items()[2]->submenu(), {{"Moron", "", Cmd, fire},
                                                 {"Basic", "", Cmd, fire},
                                                 {"Advanced", "", Cmd, fire},
                                                 {"Expert", "", Cmd, fire}});
    expectRows(*menu(2), {{"Undo", "z", Cmd, SA::Undo},
                          {"Redo", "z", ModifierShift | Cmd, SA::Redo},
                          {"-", "", 0, std::string()},
                          {"Cut", "x", Cmd, SA::Cut},
                          {"Copy", "c", Cmd, SA::Copy},
                          {"Paste", "v", Cmd, SA::Paste},
                          {"Select All", "a", Cmd, SA::SelectAll}});
    expectRows(*menu(3), {{"Sound", "", Cmd, fire},
                          {"Animate Cards", "", Cmd, fire},
                          {"Keep Cards Sorted", "", Cmd, fire},
                          {"Auto Coup Fourre", "", Cmd, fire},
                          {"-", "", 0, std::string()},
                          {"Gin Rummy Rules", "", Cmd, fire}});
    expectRows(*menu(4), {{"Scores", "s", Cmd, fire}, {"Card Counts", "k", Cmd, fire}});
    expectRows(*menu(5), {{"Minimize", "m", Cmd, SA::PerformMiniaturize}});
    // This About is a game command sent to the page, unlike the entry of the same title in the
    // application's menu, which is a standard action.
    expectRows(*menu(6), {{"How to Play", "", Cmd, fire}, {"About Quillmere", "", Cmd, fire}});

    // Services is built without items; its role is what marks it out, as with the Window and Help
    // menus.
    EXPECT_EQ(menu(0)->items()[3]->submenu()->role(), MenuRole::Services);
    EXPECT_TRUE(menu(0)->items()[3]->submenu()->items().empty());
    EXPECT_EQ(menu(5)->role(), MenuRole::Windows);
    EXPECT_EQ(menu(6)->role(), MenuRole::Help);
}

TEST_F(MenuBar, StartsWithTheDefaultStatesAndSendsNothing) {
    std::vector<ControlState> options;
    // 4 is left out because it is the separator before Gin Rummy Rules, for which item() would
    // give null.
    for (std::size_t i : {0, 1, 2, 3, 5}) {
        options.push_back(item(3, i)->state());
    }
    using enum ControlState;
    EXPECT_EQ(options, (std::vector<ControlState>{On, On, On, On, Off}));
    EXPECT_EQ(level(0)->state(), Off);
    EXPECT_EQ(level(1)->state(), Off);
    EXPECT_EQ(level(2)->state(), On);
    EXPECT_EQ(level(3)->state(), Off);
    // Setting the initial states must not count as the player's choice, or the page would get
    // commands at launch.
    EXPECT_TRUE(app.webView().evaluations.empty());
}

// The rows share one application, so each starts from the state the rows before it left. Sound
// begins On and therefore sends false, then true; Gin Rummy Rules begins Off and sends true. A
// level sends its index, so Expert is 3.
TEST_F(MenuBar, EveryGameItemSendsItsCommand) {
    struct Case {
        std::shared_ptr<ActionItem> item;
        json list;
    } cases[] = {
        {item(1, 0), {"new-game"}},
        {level(0), {"difficulty", 0}},
        {level(3), {"difficulty", 3}},
        {level(3), {"difficulty", 3}},  // the selected level again still sends
        {item(3, 0), {"sound", false}},
        {item(3, 0), {"sound", true}},
        {item(3, 1), {"animate-cards", false}},
        {item(3, 2), {"keep-sorted", false}},
        {item(3, 3), {"auto-coup", false}},
        {item(3, 5), {"gin-rummy", true}},
        {item(4, 0), {"show-scores"}},
        {item(4, 1), {"show-card-counts"}},
        {item(6, 0), {"help"}},
        {item(6, 1), {"about"}},
    };
    std::vector<json> expected;
    for (const Case& c : cases) {
        c.item->activate();
        expected.push_back(c.list);
    }
    // The whole record is compared at once, so a command sent twice, left out or sent in the wrong
    // order shows up too.
    EXPECT_EQ(sent(), expected);
    // Advanced was chosen at launch, then Moron and Expert in turn. Only the last one may still be
    // On.
    EXPECT_EQ(level(3)->state(), ControlState::On);
    EXPECT_EQ(level(2)->state(), ControlState::Off);
    EXPECT_EQ(level(0)->state(), ControlState::Off);
}

TEST_F(MenuBar, TheDifficultyLevelsAreOneGroupThatKnowsItsMembers) {
    const auto& group = level(0)->radioGroup();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(level(i)->radioGroup(), group);
        EXPECT_EQ(level(i)->radioIndex(), i);
        EXPECT_EQ(group->member(i), level(i));
        EXPECT_TRUE(level(i)->showsState());
    }
    // An index just past the last level gives null instead of failing.
    EXPECT_EQ(group->member(4), nullptr);
    EXPECT_EQ(item(1, 0)->radioGroup(), nullptr) << "New Game is in no group";
}

TEST_F(MenuBar, OptionStateFlipsBeforeSendingAndMixedTurnsOn) {
    auto sound = item(3, 0);
    bool stateWhenSent = false;
    // The observer runs when the state changes and notes whether the page had been sent anything
    // by then. Were the command sent first, the list would hold an entry at that moment and the
    // flag would end up false. It also starts as false, so a change that tells no observer fails
    // as well.
    auto observer = sound->addObserver([&](MenuItem&) { stateWhenSent = sent().empty(); });
    // Mixed is neither on nor off, so the test fixes which way it goes: to On, and the page is
    // sent true.
    sound->setState(ControlState::Mixed);
    sound->fire();
    EXPECT_EQ(sound->state(), ControlState::On);
    EXPECT_TRUE(stateWhenSent);  // the state changed while nothing had been sent yet
    EXPECT_EQ(sent(), std::vector<json>{json({"sound", true})});
    // The observer refers to a local variable, while the item lives on in the fixture's
    // application until after the test body has ended.
    sound->removeObserver(observer);
}

TEST_F(MenuBar, TheAboutPanelItemSendsNothing) {
    auto about = menu(0)->items()[0];
    EXPECT_EQ(about->standardAction(), SA::OrderFrontStandardAboutPanel);  // the front end's
    about->activate();
    EXPECT_EQ(app.platform.fakeApplication.fakeStandardActions.performed,
              std::vector<StandardAction>{SA::OrderFrontStandardAboutPanel});
    EXPECT_TRUE(sent().empty());
}

TEST(StandardActionTable, EveryStandardItemHandsItsActionToTheFrontEnd) {
    testing::LaunchedApp app;
    auto& performer = app.platform.fakeApplication.fakeStandardActions;
    std::vector<StandardAction> actions;
    // A std::function and not a plain lambda, because it calls itself for submenus. An item that
    // opens a submenu is followed and not counted.
    std::function<void(const Menu&)> visit = [&](const Menu& menu) {
        for (const auto& item : menu.items()) {
            if (item->submenu()) {
                visit(*item->submenu());
            } else if (auto action = item->standardAction()) {
                actions.push_back(*action);
                // Switching the performer off and on between two questions shows that isEnabled()
                // asks it each time and keeps no earlier answer. It has to be on again before the
                // item is activated.
                performer.available = false;
                EXPECT_FALSE(item->isEnabled()) << item->title();
                performer.available = true;
                EXPECT_TRUE(item->isEnabled()) << item->title();
                item->activate();
            }
        }
    };
    visit(*app.platform.fakeApplication.mainMenu);
    // Five in the application's menu, one in File, six in Edit and one in Window. A standard item
    // added to the default menus changes this number.
    EXPECT_EQ(actions.size(), 13u);
    // The same actions in the same order: each activation reached the front end exactly once.
    EXPECT_EQ(performer.performed, actions);
    EXPECT_TRUE(app.webView().dispatched().empty());
    EXPECT_EQ(StandardActions::responder(StandardAction::PerformClose), Responder::KeyWindow);
    EXPECT_EQ(StandardActions::responder(StandardAction::Paste), Responder::ContentView);
    EXPECT_EQ(StandardActions::responder(StandardAction::Terminate), Responder::Application);
}

TEST(DeveloperMenu, OnlyADevelopersSessionReloadsAndInspects) {
    // Hidden items are marked in the title, because two entries are both called Reload and one of
    // them is not shown.
    auto viewTitles = [](testing::LaunchedApp& app) {
        std::vector<std::string> titles;
        for (const auto& item :
             app.platform.fakeApplication.mainMenu->items()[4]->submenu()->items()) {
            titles.push_back(
                item->isSeparator() ? "-" : item->title() + (item->isHidden() ? " (hidden)" : ""));
        }
        return titles;
    };
    testing::LaunchedApp player;
    EXPECT_EQ(viewTitles(player), (std::vector<std::string>{"Scores", "Card Counts"}));

    testing::ScratchFolder web;
    web.write("index.html", "<!doctype html>");
    testing::LaunchedApp developer(CommandLine::parse({"--web-folder", web.path(), "--inspector"}));
    EXPECT_EQ(viewTitles(developer),
              (std::vector<std::string>{"Scores", "Card Counts", "-", "Reload", "Reload (hidden)",
                                        "Web Inspector"}));
    auto view = developer.platform.fakeApplication.mainMenu->items()[4]->submenu();
    // The hidden entry carries F5. An item holds one key, so a second key for reloading needs an
    // item of its own, and it must work although it isn't shown.
    auto reloadKey = view->items()[4];
    EXPECT_EQ(reloadKey->keyEquivalent(), "F5");
    EXPECT_EQ(reloadKey->keyEquivalentModifierMask(), 0u);
    EXPECT_EQ(view->items()[5]->keyEquivalentModifierMask(), ModifierShift | ModifierCommand);
    // 3 and 4 are the two Reload entries and 5 is the Web Inspector, hence two reloads and one
    // inspector below.
    for (std::size_t i : {3, 4, 5}) {
        view->items()[i]->activate();
    }
    EXPECT_EQ(developer.webView().reloads, 2);
    EXPECT_EQ(developer.webView().inspectorShown, 1);
    EXPECT_TRUE(developer.webView().configuration.developerExtras);
    EXPECT_FALSE(player.webView().configuration.developerExtras);

    testing::LaunchedApp withoutInspector(CommandLine::parse({"--web-folder", "/tmp"}));
    // A web folder without --inspector brings the two Reload entries alone, so the hidden one is
    // last.
    EXPECT_EQ(viewTitles(withoutInspector).back(), "Reload (hidden)");
}

TEST(FullScreenMenu, OnlyAGameThatMayGoFullScreenHasTheItemWithF11) {
    testing::LaunchedApp game(testing::LaunchedApp::withOptions({}),
                              {{"Window", {{"FullScreen", true}}}});
    auto view = game.platform.fakeApplication.mainMenu->items()[4]->submenu();
    // The separator comes with the full screen item. F11 has the mask 0, as it is pressed without
    // Ctrl.
    expectRows(*view, {{"Scores", "s", Cmd, fire},
                       {"Card Counts", "k", Cmd, fire},
                       {"-", "", 0, std::string()},
                       {"Enter Full Screen", "F11", 0, SA::ToggleFullScreen}});
    EXPECT_EQ(StandardActions::responder(StandardAction::ToggleFullScreen), Responder::KeyWindow);

    // Without the FullScreen entry in the dictionary, neither the item nor its separator is there.
    testing::LaunchedApp cardGame;
    EXPECT_EQ(cardGame.platform.fakeApplication.mainMenu->items()[4]->submenu()->items().size(),
              2u);
}

// Covers the bar, the menu it opens, single items, the window and the quit question. Hide Others
// names no game and must stay as it is.
TEST(ApplicationName, EveryTextThatNamesTheGameTakesItFromTheInformationDictionary) {
    testing::LaunchedApp app(testing::LaunchedApp::withOptions({}), {{"Name", "Mahjong Night"}});
    auto main = app.platform.fakeApplication.mainMenu;
    auto title = [&](std::size_t menu, std::size_t item) {
        return main->items()[menu]->submenu()->items()[item]->title();
    };
    EXPECT_EQ(main->items()[0]->title(), "Mahjong Night");
    EXPECT_EQ(main->items()[0]->submenu()->title(), "Mahjong Night");
    EXPECT_EQ(title(0, 0), "About Mahjong Night");
    EXPECT_EQ(title(0, 5), "Hide Mahjong Night");
    EXPECT_EQ(title(0, 6), "Hide Others");
    EXPECT_EQ(title(0, 9), "Quit Mahjong Night");
    EXPECT_EQ(title(6, 1), "About Mahjong Night");
    EXPECT_EQ(app.window().title, "Mahjong Night");
    app.platform.fakeApplication.terminate();
    // The page's answer comes between terminate() and the look at the alerts, so the question is
    // checked once that answer is in.
    app.pageAnswers("true");
    ASSERT_EQ(app.platform.fakeAlerts.shown.size(), 1u);
    EXPECT_EQ(app.platform.fakeAlerts.shown[0].alert.messageText, "Quit Mahjong Night?");
}

TEST(ToolkitKeys, OnlyKeysNoItemClaimsAreSwallowed) {
    const std::vector<KeyEquivalent> inspectorKeys = {{"i", ModifierShift | ModifierCommand},
                                                      {"d", ModifierShift | ModifierCommand}};
    testing::LaunchedApp player;
    // The player's menu claims neither key, so the whole list comes back.
    EXPECT_EQ(ToolkitKeys::toSwallow(*player.platform.fakeApplication.mainMenu, inspectorKeys),
              inspectorKeys);
    // The developer's "Web Inspector" claims Ctrl+Shift+I; a plain Ctrl+I is another key.
    testing::LaunchedApp developer(CommandLine::parse({"--web-folder", "/tmp", "--inspector"}));
    auto swallowed = ToolkitKeys::toSwallow(*developer.platform.fakeApplication.mainMenu,
                                            {{"i", ModifierShift | ModifierCommand},
                                             {"d", ModifierShift | ModifierCommand},
                                             {"i", ModifierCommand}});
    EXPECT_EQ(swallowed, (std::vector<KeyEquivalent>{{"d", ModifierShift | ModifierCommand},
                                                     {"i", ModifierCommand}}));
}

TEST(MenuCommands, WithTheDelegateGoneStatesFlipAndNothingIsSent) {
    auto app = std::make_unique<testing::LaunchedApp>();
    // The menu and the web view are fetched before the delegate goes, since the test still needs
    // both afterwards. The platform stays alive in `app`.
    auto main = app->platform.fakeApplication.mainMenu;
    auto webView = app->platform.lastWebView;
    app->delegate.reset();
    auto sound = std::dynamic_pointer_cast<ActionItem>(main->items()[3]->submenu()->items()[0]);
    auto expert = std::dynamic_pointer_cast<ActionItem>(
        main->items()[1]->submenu()->items()[2]->submenu()->items()[3]);
    sound->fire();
    expert->fire();
    // Sound was On and Expert was not chosen, so both states did change. The items keep their own
    // state, and just the sending depends on the delegate.
    EXPECT_EQ(sound->state(), ControlState::Off);
    EXPECT_EQ(expert->state(), ControlState::On);
    EXPECT_TRUE(webView->evaluations.empty());
}

// The handler is passed the item that was fired, so it can read that item's new state without
// holding a pointer to it. An item given no handler must take fire() without calling anything.
TEST(MenuCommands, AnItemWithoutAHandlerDoesNothingAndHandlersGetTheItem) {
    auto bare = std::make_shared<ActionItem>("Bare", "", nullptr);
    bare->fire();
    ActionItem* received = nullptr;
    auto item =
        std::make_shared<ActionItem>("Item", "", [&](ActionItem& fired) { received = &fired; });
    item->fire();
    EXPECT_EQ(received, item.get());
    // No mask was given, so this is the default, and the reason why rows without a key are
    // expected to have Command.
    EXPECT_EQ(item->keyEquivalentModifierMask(), ModifierCommand);
}

}  // namespace
}  // namespace qm::menus
