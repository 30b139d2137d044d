/*
 * Checks how a game's menu file is read and what menu bar the application builds from it. The
 * first tests hand text straight to the parser and look at the error or the key that comes back,
 * with no application running. One test compares the shell's reserved keys, spelt out as text,
 * with the list kept in a CMake file. The last ones start the application on a fake platform, two
 * of them with a menus.json from a scratch folder, and then read titles, keys and states off the
 * main menu by position. Those positions count from 0 and include separators, so a change in the
 * menu order moves them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "menus/GameMenus.h"
#include "menus/Menus.h"
#include "unit/AppFixture.h"
#include "unit/ScratchFolder.h"

namespace qm::menus {
namespace {

// The reserved keys come from Menus itself, so the cases about Ctrl+Q and F5 follow the shell's
// real list and not a copy in this test.
Result<GameMenuBar> parse(const std::string& text) {
    return GameMenus::parse(text, Menus::shellKeys());
}

// A file with one menu holding `items`.
std::string file(const std::string& items, const std::string& menu = R"("menu": "Options")") {
    // `menu` is the whole JSON member and not just a name, so a case can pass "title" in place of
    // "menu" to describe a menu of the game's own. With empty `items` the array is empty, which
    // leaves the menu's own name as the one thing to complain about.
    return R"({"menus": [{)" + menu + R"(, "items": [)" + items + "]}]}";
}

TEST(GameMenus, EachBrokenRuleNamesTheItemAndTheRule) {
    struct Case {
        const char* name;
        std::string text;
        // A part of the message is enough. Some cases give the path as well as the rule, others
        // just the words that tell the rule apart.
        std::string said;
    } cases[] = {
        {"a key taken twice", file(R"({"title": "A", "command": "a", "key": "Ctrl+B"},
                 {"title": "B", "command": "b", "key": "Ctrl+B"})"),
         "Options \u203a \"B\": the key \"Ctrl+B\" is taken twice: Options \u203a \"A\" has it"},
        {"a key the shell keeps", file(R"({"title": "Quit", "command": "quit", "key": "Ctrl+Q"})"),
         "Options \u203a \"Quit\": the key \"Ctrl+Q\" is one the shell keeps for itself"},
        {"a developer's key", file(R"({"title": "Again", "command": "again", "key": "F5"})"),
         "the key \"F5\" is one the shell keeps for itself"},
        {"a group with no choice",
         file(R"({"command": "level", "choices": [{"title": "Easy"}, {"title": "Hard"}]})"),
         "Options \u203a \"level\": the group has no choice marked \"chosen\""},
        {"a group with two",
         file(R"({"command": "level", "choices": [{"title": "Easy", "chosen": true},
                                                  {"title": "Hard", "chosen": true}]})"),
         "the group has 2 choices marked \"chosen\""},
        {"an unknown menu", file("", R"("menu": "Edit")"),
         "\"Edit\": is no menu a game's items stand in"},
        {"a misspelt menu", file("", R"("menu": "Flie")"), "\"Flie\": is no menu"},
        {"an empty title", file(R"({"title": " ", "command": "a"})"),
         "Options \u203a \" \": the title is empty"},
        {"a title of two lines", file(R"({"title": "A\nB", "command": "a"})"), "line break"},
        {"an empty own menu's title", file("", R"("title": "")"), "the title is empty"},
        {"an own menu named as the shell's", file("", R"("title": "File")"),
         "\"File\": the shell has a menu of this title"},
        {"a command in capitals", file(R"({"title": "New", "command": "NewGame"})"),
         "the command \"NewGame\" is not lower-case words joined by hyphens"},
        {"a command with a space", file(R"({"title": "New", "command": "new game"})"),
         "not lower-case words"},
        {"a command ending in a hyphen", file(R"({"title": "New", "command": "new-"})"),
         "not lower-case words"},
        {"a doubled hyphen", file(R"({"title": "New", "command": "new--game"})"),
         "not lower-case words"},
        {"a letter without Ctrl", file(R"({"title": "New", "command": "new", "key": "N"})"),
         "the key \"N\" is not a key"},
        {"an unknown modifier", file(R"({"title": "New", "command": "new", "key": "Cmd+N"})"),
         "is not a key"},
        {"a toggle's state as text", file(R"({"title": "S", "command": "s", "toggle": "on"})"),
         "\"toggle\" must be true or false"},
        {"a misspelt member", file(R"({"tittle": "S", "command": "s"})"),
         "has \"tittle\", which such an item does not have"},
        {"a menu twice", R"({"menus": [{"menu": "View", "items": []},
                                       {"menu": "View", "items": []}]})",
         "View: the menu is described twice"},
        {"no JSON", "{\"menus\": [", "not JSON"},
        {"no menus", "[]", "not a JSON object with \"menus\""},
        {"a nested item's rule",
         file(R"({"title": "More", "items": [{"title": "", "command": "x"}]})"),
         "Options \u203a \"More\" \u203a \"x\": the title is empty"},
    };
    for (const Case& c : cases) {
        auto bar = parse(c.text);
        // A text that parses has no error to read, so the test stops there instead of going on to
        // error().
        ASSERT_FALSE(bar) << c.name;
        EXPECT_NE(bar.error().find(c.said), std::string::npos) << c.name << ": " << bar.error();
    }
}

// Ctrl is recorded as ModifierCommand and Alt as ModifierOption. A letter must be written as a
// capital but is recorded in lower case: "Ctrl+N" gives "n", while "Ctrl+n" is no key. The
// modifiers may come in another order, as in "Shift+Ctrl+S", but not twice. Function keys need no
// modifier, and F0 and F13 lie just outside their range.
TEST(GameMenus, KeysReadAsTheModelRecordsThem) {
    struct Case {
        const char* written;
        std::optional<KeyEquivalent> key;
    } cases[] = {
        {"Ctrl+N", KeyEquivalent{"n", ModifierCommand}},
        {"Shift+Ctrl+S", KeyEquivalent{"s", ModifierShift | ModifierCommand}},
        {"Ctrl+Alt+7", KeyEquivalent{"7", ModifierOption | ModifierCommand}},
        {"F12", KeyEquivalent{"F12", 0}},
        {"Shift+F3", KeyEquivalent{"F3", ModifierShift}},
        {"F13", std::nullopt},
        {"F0", std::nullopt},
        {"Ctrl+Ctrl+N", std::nullopt},
        {"Ctrl+n", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Ctrl+NN", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameMenus::parseKey(c.written), c.key) << c.written;
        if (c.key) {
            // What keyText writes must read back as the same key. The spelling itself may differ
            // from c.written, for instance in the order of the modifiers.
            EXPECT_EQ(GameMenus::parseKey(GameMenus::keyText(*c.key)), c.key) << c.written;
        }
    }
}

// The folder's check at configure time keeps its own list of the shell's keys; it must be this
// one, or a file that passes the check would lose its menus at run time.
TEST(GameMenus, TheFolderCheckKnowsTheShellsKeys) {
    std::ifstream source(QM_SOURCE_DIR "/cmake/GameMenus.cmake");
    std::stringstream text;
    // If the file can't be opened, the text stays empty and the search for the list fails below,
    // so a moved file can't pass unnoticed.
    text << source.rdbuf();
    std::string all = text.str();
    std::size_t start = all.find("set(_qm_shell_keys");
    ASSERT_NE(start, std::string::npos);
    // Reading begins after the variable's name and ends at the first closing bracket. What lies
    // between is split at white space, so line breaks in the CMake list don't matter, but a
    // comment inside it would be read as keys.
    start += std::string_view("set(_qm_shell_keys").size();
    std::size_t end = all.find(')', start);
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> listed;
    std::istringstream words(all.substr(start, end - start));
    for (std::string word; words >> word;) {
        listed.push_back(word);
    }
    std::vector<std::string> keys;
    for (const KeyEquivalent& key : Menus::shellKeys()) {
        keys.push_back(GameMenus::keyText(key));
    }
    // The vectors are compared in order, so a key added to the shell must stand at the same place
    // in both lists and be spelt as keyText spells it.
    EXPECT_EQ(listed, keys);
}

TEST(GameMenus, AGameOfItsOwnHasItsMenusAndTheShellsItems) {
    testing::ScratchFolder folder;
    std::string path = folder.write("menus.json", R"({"menus": [
        {"title": "Board", "items": [
            {"title": "Flip Board", "command": "flip-board", "key": "Ctrl+B"},
            "separator",
            {"command": "pieces", "choices": [{"title": "Classic"},
                                              {"title": "Modern", "chosen": true, "key": "F4"}]}]},
        {"menu": "View", "items": [{"title": "Show Coordinates", "command": "coordinates",
                                    "toggle": false, "key": "Ctrl+Shift+C"}]},
        {"menu": "Help", "items": [{"title": "Rules of {name}", "command": "rules"}]}]})");
    // The dictionary's Name replaces the default title of the first menu, and also fills {name} in
    // the game's own titles, as the Help item shows.
    testing::LaunchedApp chess(testing::LaunchedApp::withOptions({}), {{"Name", "Chess Night"}},
                               path);
    auto main = chess.platform.fakeApplication.mainMenu;
    std::vector<std::string> titles;
    for (const auto& holder : main->items()) {
        titles.push_back(holder->title());
    }
    // The game's own menu, Board, is put between View and Window, though the file lists it first.
    // There is no Options menu, as the file gives it no items.
    EXPECT_EQ(titles, (std::vector<std::string>{"Chess Night", "File", "Edit", "View", "Board",
                                                "Window", "Help"}));
    auto file = main->items()[1]->submenu();
    ASSERT_EQ(file->items().size(), 1u) << "File holds Close Window alone, with no separator";
    EXPECT_EQ(file->items()[0]->title(), "Close Window");
    auto board = main->items()[4]->submenu();
    // The choices stand in the Board menu itself and not in a submenu, so the group takes two
    // places: Flip Board is 0, the separator 1, Classic 2 and Modern 3.
    ASSERT_EQ(board->items().size(), 4u);
    EXPECT_EQ(board->items()[0]->keyEquivalent(), "b");
    EXPECT_TRUE(board->items()[1]->isSeparator());
    EXPECT_EQ(board->items()[3]->state(), ControlState::On);
    EXPECT_EQ(board->items()[3]->keyEquivalent(), "F4");
    // A function key written alone must clear the mask, since an item otherwise gets Command by
    // default and F4 would become Ctrl+F4.
    EXPECT_EQ(board->items()[3]->keyEquivalentModifierMask(), 0u);
    auto coordinates = main->items()[3]->submenu()->items()[0];
    EXPECT_EQ(coordinates->keyEquivalentModifierMask(), ModifierShift | ModifierCommand);
    EXPECT_EQ(main->items()[6]->submenu()->items()[0]->title(), "Rules of Chess Night");

    // One item of each kind is fired: a choice sends its command with its index in the group, a
    // toggle sends its new state, and a plain command goes alone. Classic is the first choice, so
    // it sends 0, and Show Coordinates goes from false to true.
    board->items()[2]->activate();
    coordinates->activate();
    board->items()[0]->activate();
    std::vector<nlohmann::json> sent;
    for (const auto& call : chess.webView().dispatched()) {
        sent.push_back(call.arguments);
    }
    EXPECT_EQ(sent,
              (std::vector<nlohmann::json>{{"pieces", 0}, {"coordinates", true}, {"flip-board"}}));
    // Choosing Classic also turned off Modern, which the file had marked as chosen.
    EXPECT_EQ(board->items()[2]->state(), ControlState::On);
    EXPECT_EQ(board->items()[3]->state(), ControlState::Off);
}

TEST(GameMenus, ABrokenOrMissingFileLeavesTheShellsItemsAlone) {
    testing::ScratchFolder folder;
    std::string broken = folder.write("menus.json", file(R"({"title": "", "command": "a"})"));
    testing::LaunchedApp app(testing::LaunchedApp::withOptions({}), {}, broken);
    auto main = app.platform.fakeApplication.mainMenu;
    std::vector<std::string> titles;
    for (const auto& holder : main->items()) {
        titles.push_back(holder->title());
    }
    // One empty title drops the whole file, not just that item, so its Options menu is missing
    // too. View and Help are absent because the shell has no items for them here.
    EXPECT_EQ(titles, (std::vector<std::string>{"Quillmere", "File", "Edit", "Window"}));

    testing::LaunchedApp none(testing::LaunchedApp::withOptions({}), {}, "");
    EXPECT_EQ(none.platform.fakeApplication.mainMenu->items().size(), 4u);
}

TEST(GameMenus, WhatAFrontEndCantPerformIsNotShown) {
    fake::FakePlatform platform;
    // The platform is set up by hand because what the front end lacks must be known before
    // applicationWillFinishLaunching() builds the menus.
    platform.fakeApplication.fakeStandardActions.missing = {StandardAction::HideOtherApplications};
    platform.fakeApplication.fakeStandardActions.fillsMenus = false;
    auto delegate = std::make_shared<AppDelegate>(platform, CommandLine{});
    delegate->applicationWillFinishLaunching();
    auto application = platform.fakeApplication.mainMenu->items()[0]->submenu();
    std::vector<std::string> titles;
    for (const auto& item : application->items()) {
        titles.push_back(item->isSeparator() ? "-" : item->title());
    }
    // Hide Others and Services are both gone. Services normally stands between two separators, and
    // here a single one remains, so no two separators meet.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"About Quillmere", "Check for Updates\u2026", "-",
                                        "Hide Quillmere", "Show All", "-", "Quit Quillmere"}));
}

}  // namespace
}  // namespace qm::menus
