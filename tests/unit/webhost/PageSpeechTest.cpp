#include <gtest/gtest.h>

#include "common/LaunchOptions.h"
#include "fake/FakePlatform.h"
#include "webhost/GameShell.h"
#include "webhost/GameShellHost.h"
#include "webhost/PageSpeech.h"

namespace qm {
namespace {

using nlohmann::json;
using Names = std::vector<std::string>;

struct CountingHost final : GameShellHost {
    void handlePageMessage(const std::string& type, const std::optional<json>&) override {
        types.push_back(type);
    }
    std::vector<std::string> types;
};

// The shell as a player with a screen reader meets it on a desktop where the page's own tree
// doesn't reach the screen reader.
struct Speech : ::testing::Test {
    fake::FakePlatform platform;
    std::shared_ptr<GameShell> shell;
    std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();

    void make(bool on = true, bool treeInWindow = false) {
        platform.fakeScreenReaders.on = on;
        platform.fakeScreenReaders.treeInWindow = treeInWindow;
        platform.fakeBundle.info.values = {{"Name", "Quillmere"}};
        shell = *GameShell::create(platform, LaunchOptions({}), "linux", false);
        shell->setHost(host);
    }
    fake::FakeWebView& view() { return *platform.lastWebView; }
    void post(const std::string& type, const json& payload) {
        view().post(json{{"type", type}, {"payload", payload}}.dump());
    }
    void focus(const std::string& name, const std::string& role, bool redraw = false) {
        post("focus-moved", {{"name", name}, {"role", role}, {"redraw", redraw}});
    }
    void polite(const std::string& text) { post("announce", {{"text", text}}); }
    // The names set after the resting one.
    Names said() { return Names(view().accessibleNames.begin() + 1, view().accessibleNames.end()); }
};

TEST_F(Speech, TheWatchScriptRunsOnlyWhereAScreenReaderListensAndCantReadThePage) {
    struct Case {
        bool on, treeInWindow, watches;
    };
    for (Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false},
                   Case{false, true, false}}) {
        make(c.on, c.treeInWindow);
        const auto& scripts = view().configuration.userScripts;
        bool installed = std::any_of(scripts.begin(), scripts.end(), [](const auto& script) {
            return script.source == PageSpeech::watchScript();
        });
        EXPECT_EQ(installed, c.watches) << c.on << c.treeInWindow;
        // Where the shell doesn't speak for the page, its messages are the host's like any other,
        // so nothing is said twice next to the page's own tree.
        focus("New Game", "button");
        Names expected = c.watches ? Names{"Quillmere", "New Game, button"} : Names{};
        EXPECT_EQ(view().accessibleNames, expected);
        EXPECT_EQ(host->types.empty(), c.watches);
        host->types.clear();
    }
}

TEST_F(Speech, TheFocusIsSaidAtOnceButARedrawsRefocusIsNot) {
    make();
    focus("New Game", "button");
    focus("7 of spades", "");
    focus("", "tool bar");
    // The hand was drawn anew around the focused card: the player did not move.
    focus("7 of spades, playable", "button", true);
    focus("8 of spades, playable", "button");
    // Nothing to say, or not a focus at all.
    focus("", "");
    post("focus-moved", "New Game");
    EXPECT_EQ(said(), (Names{"New Game, button", "7 of spades", "tool bar",
                             "8 of spades, playable, button"}));
}

TEST_F(Speech, PoliteSentencesWaitTheirTurnAndAssertiveOnesDoNot) {
    make();
    auto& queue = platform.fakeQueue;
    polite("You play the 7 of spades.");
    polite("The computer plays the 1 of spades.");
    EXPECT_EQ(said(), Names{"You play the 7 of spades."});
    // The first is about as long as it takes to say.
    double first = PageSpeech::speakingTime("You play the 7 of spades.");
    queue.advance(first - 0.05);
    EXPECT_EQ(said().size(), 1u);
    queue.advance(0.1);
    EXPECT_EQ(said().back(), "The computer plays the 1 of spades.");

    // An alert cuts in; the next polite sentence waits for it, and a move of the focus is said
    // at once.
    post("announce", {{"text", "Time is up!"}, {"assertive", true}});
    EXPECT_EQ(said().back(), "Time is up!");
    polite("Your lead.");
    EXPECT_EQ(said().back(), "Time is up!");
    focus("New Game", "button");
    EXPECT_EQ(said().back(), "New Game, button");
    queue.advance(10);
    EXPECT_EQ(said().back(), "Your lead.");
    EXPECT_EQ(queue.pending(), 0u);

    // The page module's plain form: a string is a polite sentence.
    post("announce", "Score: you 1, the computer 0.");
    EXPECT_EQ(said().back(), "Score: you 1, the computer 0.");
}

TEST_F(Speech, TheSameSentenceTwiceIsSaidTwice) {
    make();
    for (int i = 0; i < 3; ++i) {
        post("announce", {{"text", "You take the trick."}, {"assertive", true}});
    }
    // Each differs from the name before it, so the screen reader reads each one.
    Names names = said();
    ASSERT_EQ(names.size(), 3u);
    for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_NE(names[i], names[i - 1]);
        EXPECT_EQ(PageSpeech::spokenText(names[i]), "You take the trick.");
    }
}

TEST_F(Speech, AFloodOfSentencesKeepsOnlyTheNewestWaiting) {
    make();
    for (int i = 0; i < 50; ++i) {
        polite("Sentence " + std::to_string(i) + ".");
    }
    platform.fakeQueue.advance(1000);
    Names names = said();
    ASSERT_EQ(names.size(), 1 + PageSpeech::maxWaiting);
    EXPECT_EQ(names.front(), "Sentence 0.");
    EXPECT_EQ(names[1], "Sentence " + std::to_string(50 - PageSpeech::maxWaiting) + ".");
    EXPECT_EQ(names.back(), "Sentence 49.");
}

TEST_F(Speech, WhatIsSaidIsOneBoundedLineWithoutControls) {
    struct Case {
        std::string page, said;
    };
    std::string longText(5000, 'a');
    std::string cut =
        std::string(PageSpeech::maxTextBytes - 1, 'b') + "\xc3\xa9";  // é across the bound
    for (const Case& c : {
             Case{"  two\nlines\r\tand\x1b[31m red  ", "two lines and [31m red"},
             Case{"nel\xc2\x85"
                  "here\xe2\x80\xa8"
                  "there\xe2\x80\xa9"
                  "end\x7f",
                  "nel here there end"},
             Case{"no\xc2\xa0"
                  "break",
                  "no break"},
             Case{"caf\xc3\xa9 \xe2\x99\xa0", "caf\xc3\xa9 \xe2\x99\xa0"},
             // What reorders or hides text (a right-to-left override, a zero width space) is
             // no sound; the joiner of an emoji stays.
             Case{"left\xe2\x80\xaeright\xe2\x80\x8b"
                  "end",
                  "left right end"},
             Case{"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb",
                  "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb"},
             Case{longText, std::string(PageSpeech::maxTextBytes, 'a')},
             Case{cut, std::string(PageSpeech::maxTextBytes - 1, 'b')},
             Case{"\n\t ", ""},
             // Cut just after a blank, it ends in none.
             Case{std::string(PageSpeech::maxTextBytes - 1, 'c') + " de",
                  std::string(PageSpeech::maxTextBytes - 1, 'c')},
         }) {
        EXPECT_EQ(PageSpeech::spokenText(c.page), c.said) << c.page.substr(0, 40);
    }

    make();
    polite("");
    polite(" \n ");
    post("announce", {{"text", 7}});
    post("announce", json::array({"a"}));
    post("announce", nullptr);
    EXPECT_TRUE(said().empty());
    polite("line one\nline two");
    EXPECT_EQ(said(), Names{"line one line two"});
    EXPECT_TRUE(host->types.empty());
}

TEST_F(Speech, ARequestedReplyIsStillNull) {
    make();
    EXPECT_EQ(view().post(R"({"type":"announce","payload":"Hello.","id":1})").result, "null");
    EXPECT_EQ(view().post(R"({"type":"announce","payload":"Hello."})").result, std::nullopt);
}

}  // namespace
}  // namespace qm
