/*
 * Checks the exchange between a request to quit and the end of the application. The delegate first
 * answers Cancel and sends the page a check-game-active event. The page's answer, a time-out of
 * half a second or the user's choice in an alert then settles the matter, and a quit that goes
 * ahead is a new terminate call made by the delegate with forceQuit set. The tests play the page
 * with pageAnswers, the clock with the fake queue and the user with the fake alerts.
 */
#include <gtest/gtest.h>

#include "platform/Alerts.h"
#include "unit/AppFixture.h"
#include "webhost/GameShell.h"

namespace qm {
namespace {

using platform::TerminateReply;

struct QuitHandshake : ::testing::Test {
    testing::LaunchedApp app;

    // Counts the events sent so far, so a test can tell a repeated question from one that was held
    // back. The event must come with an empty argument list to be counted.
    std::size_t checksSent() {
        std::size_t count = 0;
        for (const auto& call : app.webView().dispatched()) {
            count += call.event == "check-game-active" && call.arguments == nlohmann::json::array();
        }
        return count;
    }
    // Goes through the fake application, which asks the delegate as a real quit would.
    void quit() { app.platform.fakeApplication.terminate(); }
    bool quitted() const { return app.platform.fakeApplication.terminated; }
};

TEST_F(QuitHandshake, AsksThePageAndQuitsWhenNoMatchIsInProgress) {
    EXPECT_EQ(app.delegate->applicationShouldTerminate(), TerminateReply::Cancel);
    EXPECT_EQ(checksSent(), 1u);
    EXPECT_TRUE(app.delegate->quitCheckRunning());
    EXPECT_FALSE(quitted());

    app.pageAnswers("false");
    EXPECT_TRUE(quitted());
    EXPECT_TRUE(app.delegate->forceQuit());
    EXPECT_FALSE(app.delegate->quitCheckRunning());
    EXPECT_TRUE(app.platform.fakeAlerts.shown.empty());
    // The timer still fires later and finds nothing to do.
    app.platform.fakeQueue.advance(1);
    // The test called the delegate directly and not through quit(), so the one request counted
    // here is the delegate's own.
    EXPECT_EQ(app.platform.fakeApplication.terminateRequests, 1);
}

// The two steps add up to exactly the limit: at 0.49 the page still has time, at 0.5 the quit goes
// ahead without an alert. A page that hangs therefore cannot keep the application open.
TEST_F(QuitHandshake, ASilentPageQuitsAfterHalfASecond) {
    quit();
    EXPECT_EQ(app.platform.fakeQueue.delays.back(), 0.5);
    app.platform.fakeQueue.advance(0.49);
    EXPECT_FALSE(quitted());
    app.platform.fakeQueue.advance(0.01);
    EXPECT_TRUE(quitted());
    EXPECT_TRUE(app.platform.fakeAlerts.shown.empty());
}

// Return belongs to Cancel, so pressing it without reading keeps the match. The button order
// matters to respond, whose second number is an index into it: 0 is Quit and 1 is Cancel.
TEST_F(QuitHandshake, AMatchInProgressAsksTheUserWithReturnOnCancel) {
    quit();
    app.pageAnswers("true");
    ASSERT_EQ(app.platform.fakeAlerts.shown.size(), 1u);
    const auto& shown = app.platform.fakeAlerts.shown[0];
    EXPECT_EQ(shown.sheetWindow, &app.window());
    EXPECT_EQ(shown.alert.style, platform::AlertStyle::Warning);
    EXPECT_EQ(shown.alert.messageText, "Quit Quillmere?");
    EXPECT_EQ(shown.alert.informativeText,
              "A match is in progress. Are you sure you want to quit?");
    ASSERT_EQ(shown.alert.buttons.size(), 2u);
    EXPECT_EQ(shown.alert.buttons[0].title, "Quit");
    EXPECT_EQ(shown.alert.buttons[0].keyEquivalent, "");
    EXPECT_TRUE(shown.alert.buttons[0].hasDestructiveAction);
    EXPECT_EQ(shown.alert.buttons[1].title, "Cancel");
    EXPECT_EQ(shown.alert.buttons[1].keyEquivalent, "\r");
    // The check lasts until the user has chosen, not just until the page has answered; this is
    // what holds back the second quit below.
    EXPECT_TRUE(app.delegate->quitCheckRunning());

    // Quit again while asking the user, and the page's late time-out: nothing happens.
    quit();
    app.platform.fakeQueue.advance(1);
    EXPECT_EQ(app.platform.fakeAlerts.shown.size(), 1u);
    EXPECT_EQ(checksSent(), 1u);
    EXPECT_FALSE(quitted());

    app.platform.fakeAlerts.respond(0, 1);  // Cancel
    EXPECT_FALSE(quitted());
    EXPECT_FALSE(app.delegate->quitCheckRunning());

    // A later Quit asks the page again; this time the user confirms.
    quit();
    EXPECT_EQ(checksSent(), 2u);
    app.pageAnswers("true");
    app.platform.fakeAlerts.respond(1, 0);  // Quit
    EXPECT_TRUE(quitted());
    // The confirmed quit does not ask the page a third time, which would start the exchange all
    // over again.
    EXPECT_EQ(checksSent(), 2u);
}

// The first answer opens the alert and uses up the question. If the later "false" still counted,
// the application would quit underneath the open alert.
TEST_F(QuitHandshake, OnlyTheFirstAnswerCounts) {
    quit();
    app.pageAnswers("true");
    app.pageAnswers("true");
    app.pageAnswers("false");
    EXPECT_EQ(app.platform.fakeAlerts.shown.size(), 1u);
    EXPECT_FALSE(quitted());
}

// The time-out closes the question too, so a late "true" cannot raise an alert after the quit.
TEST_F(QuitHandshake, AnAnswerAfterTheTimeOutIsIgnored) {
    quit();
    app.platform.fakeQueue.advance(0.5);
    EXPECT_TRUE(quitted());
    app.pageAnswers("true");
    EXPECT_TRUE(app.platform.fakeAlerts.shown.empty());
}

TEST_F(QuitHandshake, QuitPressedAgainBeforeTheAnswerChangesNothing) {
    quit();
    quit();
    EXPECT_EQ(checksSent(), 1u);
    // The second request starts no second time-out either.
    EXPECT_EQ(app.platform.fakeQueue.pending(), 1u);
}

// The page can only answer a question that was asked; it cannot bring up the quit alert by itself.
TEST_F(QuitHandshake, AnAnswerWithoutAQuestionIsIgnored) {
    app.pageAnswers("true");
    EXPECT_TRUE(app.platform.fakeAlerts.shown.empty());
    EXPECT_FALSE(app.delegate->quitCheckRunning());
}

// A terminate call may carry a listener. Requests that arrive during a check join it without a new
// question, and their listeners stay silent until the outcome is known.
TEST_F(QuitHandshake, WhoeverAskedToQuitHearsHowItEnded) {
    using platform::TerminationOutcome;
    std::vector<TerminationOutcome> heard;
    auto listen = [&heard](TerminationOutcome outcome) { heard.push_back(outcome); };

    // The player keeps the match: both requests made while asking hear Cancelled, once each.
    app.platform.fakeApplication.terminate(listen);
    app.pageAnswers("true");
    app.platform.fakeApplication.terminate(listen);
    EXPECT_TRUE(heard.empty());
    app.platform.fakeAlerts.respond(0, 1);  // Cancel
    EXPECT_EQ(heard, (std::vector{TerminationOutcome::Cancelled, TerminationOutcome::Cancelled}));

    // No match: the next request quits, and hears it just before the main loop ends.
    heard.clear();
    app.platform.fakeApplication.terminate(listen);
    app.pageAnswers("false");
    EXPECT_TRUE(quitted());
    EXPECT_EQ(heard, std::vector{TerminationOutcome::Quit});
}

// The loads are counted through three moments: one from the launch, a second after the crash while
// running, and still two after the quit, as a page loaded then would have nobody to show it to.
TEST_F(QuitHandshake, ThePageIsNotBroughtBackWhenItsProcessEndsWithTheApplication) {
    app.delegate->shell()->webContentProcessDidTerminate();
    EXPECT_EQ(app.webView().loads.size(), 2u) << "a crash while running reloads the page";
    quit();
    app.pageAnswers("false");
    ASSERT_TRUE(quitted());
    app.delegate->shell()->webContentProcessDidTerminate();
    EXPECT_EQ(app.webView().loads.size(), 2u);
}

// Numbers count by value, so 1 and 1.0 are both yes while 2 and 1.5 are not. Text, null,
// containers and a missing payload mean that no match is in progress.
TEST(QuitAnswer, PayloadReadsAsBooleanOnlyForTrueOrOne) {
    struct Case {
        std::optional<nlohmann::json> payload;
        bool active;
    } cases[] = {
        {true, true},
        {false, false},
        {1, true},
        {1.0, true},
        {2, false},
        {0, false},
        {1.5, false},
        {"true", false},
        {"1", false},
        {nullptr, false},
        {std::nullopt, false},
        {nlohmann::json::array({true}), false},
        {nlohmann::json::object({{"a", true}}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppDelegate::answerIsActive(c.payload), c.active)
            << (c.payload ? c.payload->dump() : "missing");
    }
}

// The same rule through the whole exchange: an answer that makes no sense leads to a quit, not to
// a question. The payloads are JSON source, which is why the text carries its own quotes.
TEST(QuitAnswer, OddPayloadsFromThePageQuitWithoutAsking) {
    for (const char* payload : {R"("yes")", "null", "[true]", "2"}) {
        testing::LaunchedApp app;
        app.platform.fakeApplication.terminate();
        app.pageAnswers(payload);
        EXPECT_TRUE(app.platform.fakeApplication.terminated) << payload;
        EXPECT_TRUE(app.platform.fakeAlerts.shown.empty()) << payload;
    }
}

TEST(QuitPaths, TheCloseButtonActsAsQuit) {
    testing::LaunchedApp app;
    auto delegate = app.window().delegate.lock();
    ASSERT_TRUE(delegate);
    // The window has to refuse to close while the page is being asked, or it would be gone if the
    // user then cancelled. Once the quit is settled, the same call allows it.
    EXPECT_FALSE(delegate->windowShouldClose());
    EXPECT_TRUE(app.delegate->quitCheckRunning());
    app.pageAnswers("false");
    EXPECT_TRUE(app.platform.fakeApplication.terminated);
    EXPECT_TRUE(delegate->windowShouldClose());
}

// The delegate was never launched, so there is no page to ask.
TEST(QuitPaths, BeforeLaunchCompletesQuitsAtOnce) {
    fake::FakePlatform platform;
    auto delegate = std::make_shared<AppDelegate>(platform, CommandLine{});
    EXPECT_EQ(delegate->applicationShouldTerminate(), TerminateReply::Now);
}

// Automation quits with no evaluation sent to the page, so a match in progress cannot stop the
// run. advance(0) is still needed, as the step waits in the queue even without a delay.
TEST(QuitPaths, TheAutomationQuitSkipsThePage) {
    testing::LaunchedApp app(testing::Options{{"ShellQuit", "yes"}, {"ShellDelay", "0"}});
    app.delegate->shell()->didFinishNavigation();
    app.platform.fakeQueue.advance(0);
    EXPECT_TRUE(app.platform.fakeApplication.terminated);
    EXPECT_TRUE(app.webView().evaluations.empty());
}

// Only the delegate is released. The platform belongs to app, which lives on, so the reference
// stays valid and the queue can still run the time-out.
TEST(QuitPaths, AnswersAfterTheDelegateIsGoneDoNothing) {
    auto app = std::make_unique<testing::LaunchedApp>();
    app->platform.fakeApplication.terminate();
    auto webView = app->platform.lastWebView;
    fake::FakePlatform& platform = app->platform;
    app->delegate.reset();
    // The shell dies with the delegate; the queued time-out finds nobody.
    platform.fakeQueue.advance(1);
    EXPECT_FALSE(platform.fakeApplication.terminated);
    EXPECT_EQ(webView->post(R"({"type":"game-active-response","payload":false,"id":1})").calls, 1);
}

}  // namespace
}  // namespace qm
