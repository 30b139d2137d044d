/*
 * Drives GameShell without a browser: the fake platform keeps the web view's configuration, the
 * scripts evaluated, the alerts shown and the addresses opened, and the tests compare these.
 * Shell::make creates the shell and connects a RecordingHost, so messages can be followed from the
 * page through the shell to the host and back as a reply. The later tests call the shell as the
 * web view would, for navigation, new windows, finished loads, ended page processes and dialogs.
 * Time is simulated by fakeQueue, so anything that waits happens only when a test advances it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/LaunchOptions.h"
#include "fake/FakePlatform.h"
#include "unit/ScratchFolder.h"
#include "webhost/GameShell.h"
#include "webhost/GameShellHost.h"
#include "webhost/PageScripts.h"

namespace qm {
namespace {

using namespace platform;
using nlohmann::json;

// Notes the message first and then calls onMessage, so a test can mark the moment at which the
// host was reached. An absent payload is nullopt, which is kept apart from a JSON null.
struct RecordingHost final : GameShellHost {
    void handlePageMessage(const std::string& type, const std::optional<json>& payload) override {
        messages.emplace_back(type, payload);
        if (onMessage) {
            onMessage();
        }
    }
    std::vector<std::pair<std::string, std::optional<json>>> messages;
    std::function<void()> onMessage;
};

struct Shell : ::testing::Test {
    fake::FakePlatform platform;
    std::shared_ptr<GameShell> shell;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();

    // Settings in the fake bundle and screens have to be in place before this call, as the shell
    // is configured while it is created. A second call makes a new shell and a new web view.
    void make(bool logPage, LaunchOptions::Dictionary arguments = {}) {
        shell = *GameShell::create(platform, LaunchOptions(std::move(arguments)), "linux", logPage);
        shell->setHost(host);
    }
    // The web view made last, so after another create this no longer means the earlier shell's
    // view.
    fake::FakeWebView& webView() { return *platform.lastWebView; }
    const std::vector<std::string>& lines() { return platform.fakeOutput.lines; }
};

TEST_F(Shell, ConfiguresTheWebViewForTheGame) {
    make(false);
    const WebViewConfiguration& configuration = webView().configuration;
    ASSERT_EQ(configuration.urlSchemeHandlers.size(), 1u);
    EXPECT_EQ(configuration.urlSchemeHandlers[0].first, "game");
    EXPECT_TRUE(configuration.usesPersistentDefaultDataStore);
    EXPECT_FALSE(configuration.mediaRequiresUserAction);
    EXPECT_TRUE(webView().messageHandlers.contains("shell"));
    EXPECT_EQ(webView().navigationDelegate.lock(), shell);
    EXPECT_EQ(webView().uiDelegate.lock(), shell);
    // Creating the shell neither shows the view nor loads a page; the view appears only when a
    // load finishes.
    EXPECT_TRUE(webView().hidden);
    EXPECT_TRUE(webView().loads.empty());
    EXPECT_FALSE(shell->loaded());
}

TEST_F(Shell, AWebFolderIsServedOnlyWithItsStartPage) {
    testing::ScratchFolder folder;
    WebHostOptions options;
    options.webFolder = folder.path();
    auto withoutStart = GameShell::create(platform, LaunchOptions({}), "linux", false, options);
    // create returns an error text instead of a shell, and gives up before a web view is made, as
    // lastWebView shows.
    ASSERT_FALSE(withoutStart);
    EXPECT_EQ(withoutStart.error(),
              "the web folder has no index.html, the page's start: " + folder.path());
    EXPECT_EQ(platform.lastWebView, nullptr);

    // A folder of that name is not a start page: it has to be a file.
    std::filesystem::create_directory(folder / "index.html");
    EXPECT_FALSE(GameShell::create(platform, LaunchOptions({}), "linux", false, options));

    std::filesystem::remove(folder / "index.html");
    folder.write("index.html", "<!doctype html>");
    EXPECT_TRUE(GameShell::create(platform, LaunchOptions({}), "linux", false, options));
}

// Threads needs two things together, shared memory in the configuration and the isolation script
// in the page; Storage switches on only the storage interface. With no Engine entry all of them
// stay off.
TEST_F(Shell, TheEngineFeaturesAreTheGameFoldersAndNoneForTheCardGame) {
    struct Case {
        const char* name;
        json info;
        bool threads;
        bool storage;
    } cases[] = {
        {"the card game", json::object(), false, false},
        {"threads", {{"Engine", {{"Threads", true}}}}, true, false},
        {"storage", {{"Engine", {{"Storage", true}}}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.fakeBundle.info.values = c.info;
        make(false);
        const WebViewConfiguration& configuration = webView().configuration;
        EXPECT_EQ(configuration.sharedMemory, c.threads);
        EXPECT_EQ(configuration.storageAPI, c.storage);
        const std::string isolation = PageScripts::crossOriginIsolationScript().source;
        std::size_t isolating = 0;
        for (const UserScript& script : configuration.userScripts) {
            // Adds 1 for each script with that exact source, so a script put in twice would fail
            // as well.
            isolating += script.source == isolation;
        }
        EXPECT_EQ(isolating, c.threads ? 1u : 0u);
    }
}

TEST_F(Shell, OnlyAGameThatMayGoFullScreenHasThePagesFullScreen) {
    make(false);
    EXPECT_FALSE(webView().configuration.fullScreen);
    platform.fakeBundle.info.values = {{"Window", {{"FullScreen", true}}}};
    make(false);
    EXPECT_TRUE(webView().configuration.fullScreen);
}

// The last number is the seconds since the player's press. Five seconds still count and six don't.
// No press and a negative age are both refused, and a recent press helps only a clipboard read,
// not another kind of request.
TEST_F(Shell, OnlyAClipboardReadRightAfterThePlayersPressIsGranted) {
    make(false);
    using Kind = PermissionRequest::Kind;
    struct Case {
        const char* name;
        PermissionRequest request;
        bool granted;
    } cases[] = {
        {"clipboard right after a press",
         {Kind::ClipboardRead, "reading the clipboard", 0.05},
         true},
        {"clipboard five seconds later", {Kind::ClipboardRead, "reading the clipboard", 5.0}, true},
        {"clipboard long after", {Kind::ClipboardRead, "reading the clipboard", 6.0}, false},
        {"clipboard without any press", {Kind::ClipboardRead, "reading the clipboard", {}}, false},
        {"a clock gone backwards", {Kind::ClipboardRead, "reading the clipboard", -1.0}, false},
        {"anything else, even after a press", {Kind::Other, "the player's location", 0.01}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell->decidePermissionRequest(c.request), c.granted) << c.name;
    }
}

TEST_F(Shell, ADevelopersFolderHasAStoreOfItsOwn) {
    make(false);
    EXPECT_EQ(webView().configuration.dataStoreSubfolder, "");
    testing::ScratchFolder folder;
    folder.write("index.html", "<!doctype html>");
    WebHostOptions developer;
    developer.webFolder = folder.path();
    // Creating this shell makes lastWebView the developer's view, so the two checks below are
    // about it and not about the one from make.
    auto other = *GameShell::create(platform, LaunchOptions({}), "linux", false, developer);
    EXPECT_TRUE(webView().configuration.usesPersistentDefaultDataStore);
    // The store is still persistent but lies in a subfolder, so what a page under development
    // saves doesn't mix with the player's data.
    EXPECT_EQ(webView().configuration.dataStoreSubfolder, "web-folder");
}

TEST_F(Shell, UserScriptsDependOnLoggingAndAutomation) {
    auto bridgeFile = std::filesystem::temp_directory_path() / "quillmere-bridge-test.js";
    std::ofstream(bridgeFile) << "window.bridge = 1;";
    platform.fakeBundle.resources["bridge.js"] = bridgeFile.string();

    // Without logging or automation three scripts remain, in this order: the platform name, the
    // bridge, and the selection style.
    make(false);
    auto plain = webView().configuration.userScripts;
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0].source, "window.__shellPlatform = 'linux';");
    EXPECT_EQ(plain[1].source, "window.bridge = 1;");
    EXPECT_EQ(plain[2].source, PageScripts::selectionStyleScript());
    EXPECT_EQ(plain[2].injectionTime, InjectionTime::AtDocumentEnd);

    // ShellXyz stands for an arbitrary Shell argument: it is enough to count as automation and
    // bring the mute script, while logPage brings the console script. Both go after the bridge and
    // before the style script, which makes 3 + 2 = 5.
    make(true, {{"ShellXyz", "1"}});
    auto full = webView().configuration.userScripts;
    ASSERT_EQ(full.size(), 5u);
    EXPECT_EQ(full[2].source, PageScripts::consoleForwardScript());
    EXPECT_EQ(full[3].source, PageScripts::audioMuteScript());
    for (std::size_t i = 0; i < full.size(); ++i) {
        EXPECT_TRUE(full[i].forMainFrameOnly);
        // The first four run before the page's own scripts; the style script, at index 4, waits
        // for the end of the document.
        EXPECT_EQ(full[i].injectionTime,
                  i < 4 ? InjectionTime::AtDocumentStart : InjectionTime::AtDocumentEnd);
    }

    // A bridge script that is not UTF-8 is left out silently.
    std::ofstream(bridgeFile, std::ios::trunc) << "\xff\xfe";
    make(false);
    // The platform name and the selection style are left. The byte 0xff can't occur in UTF-8, so
    // the bridge file is dropped whole.
    EXPECT_EQ(webView().configuration.userScripts.size(), 2u);
    std::filesystem::remove(bridgeFile);
}

// The shell answers this type itself and the host never hears of it. A result is JSON text, hence
// the quotes inside "en"; without an id the reply is still called exactly once.
TEST_F(Shell, ThePageAsksWhichLanguageTheMenusSpeak) {
    make(false);
    // No catalogue is bound here, so the menus are English.
    EXPECT_EQ(webView().post(R"({"type":"menu-language","id":1})").result, "\"en\"");
    EXPECT_EQ(webView().post(R"({"type":"menu-language"})").calls, 1);
    EXPECT_TRUE(host->messages.empty());
}

TEST_F(Shell, WithoutAGpuThePageIsPacedAndItsFirstWebGLContextTurnsCompositingOn) {
    // A 75 Hz screen gives a frame period of 1000 / 75 = 13.333 ms, the number looked for in the
    // pacing script.
    platform.fakeScreens.list = {Screen{{}, {}, 75}};
    shell = *GameShell::create(platform, LaunchOptions({}), "linux", false, {{}, false, false});
    shell->setHost(host);
    const auto& scripts = webView().configuration.userScripts;
    EXPECT_FALSE(webView().configuration.acceleratedCompositing);
    // The platform name, the WebGL watch, the pacing and the selection style. There is no bridge
    // script, because this test's bundle has no such resource.
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(scripts[1].source, PageScripts::webGLWatchScript());
    EXPECT_EQ(scripts[2].source, PageScripts::framePacingScript(1000.0 / 75));
    EXPECT_NE(scripts[2].source.find("var period = 13.333;"), std::string::npos);

    const std::string webgl = R"({"type":"webgl-context"})";
    EXPECT_EQ(webView().post(webgl).calls, 1);
    // A second context gets its reply like the first, yet compositingChanges keeps a single entry:
    // compositing is turned on once.
    EXPECT_EQ(webView().post(R"({"type":"webgl-context","id":2})").result, "null");
    EXPECT_EQ(webView().compositingChanges, std::vector<bool>{true});
    EXPECT_TRUE(host->messages.empty());

    // With a GPU, or when the game asked for software rendering, nothing changes while it runs.
    for (const char* setting : {"", "software"}) {
        platform.fakeBundle.info.values = {{"Rendering", setting}};
        bool software = std::string(setting) == "software";
        shell =
            *GameShell::create(platform, LaunchOptions({}), "linux", false, {{}, false, !software});
        webView().post(webgl);
        EXPECT_TRUE(webView().compositingChanges.empty()) << setting;
        // With a GPU only the platform name and the style script remain; the software setting has
        // one more script.
        EXPECT_EQ(webView().configuration.userScripts.size(), software ? 3u : 2u) << setting;
    }
}

// Each of these bodies must be answered once with neither a result nor an error, also where an id
// asks for a reply: a malformed message is not given the "null" that a valid one would get.
TEST_F(Shell, MalformedMessagesGetAnEmptyReplyAndPrintNothing) {
    make(true);
    std::optional<std::string> bodies[] = {
        std::nullopt,  // the object itself rather than its JSON text
        "not json",
        "[1,2]",
        "{}",
        R"({"type":3})",
        R"({"payload":"x"})",
        "\"log\"",
        "",
        R"({"type":null,"id":1})",
        // Nested deeper than anything may be copied or written without running out of stack.
        R"({"type":"x","id":1,"payload":)" + std::string(100000, '[') + std::string(100000, ']') +
            "}",
        // A number no double holds.
        R"({"type":"x","id":1,"payload":1e400})",
    };
    for (const auto& body : bodies) {
        // send returns a reply that may be filled in later, which the deeply nested body needs;
        // advancing the queue lets it be handled before the counts are checked.
        auto sent = webView().send(body);
        // A long one is read once the page has been quiet and the loop is idle.
        platform.fakeQueue.advance(2 * MessageIntake::quietSeconds);
        const auto& reply = *sent;
        EXPECT_EQ(reply.calls, 1);
        EXPECT_EQ(reply.result, std::nullopt) << body.value_or("(not text)");
        EXPECT_EQ(reply.error, std::nullopt);
    }
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(host->messages.empty());
}

// A text payload is printed as it is, other JSON in compact form, and a missing payload as an
// empty line after the prefix. A log message never gets a result, even with an id, and isn't
// passed to the host.
TEST_F(Shell, LogMessagesPrintWhetherOrNotLoggingIsOn) {
    make(false);
    struct Case {
        const char* body;
        std::vector<std::string> printed;
    } cases[] = {
        {R"({"type":"log","payload":"hello"})", {"page: hello"}},
        {R"({"type":"log"})", {"page: "}},
        {R"({"type":"log","payload":"x","id":7})", {"page: x"}},
        {R"({"type":"log","payload":{"b":[1,2.5,null]}})", {R"(page: {"b":[1,2.5,null]})"}},
        {R"({"type":"log","payload":true})", {"page: true"}},
        // Each line of a text is a line with the prefix, at LF, CRLF and a lone CR alike: no
        // line can pose as the shell. Every other control stays escaped, so nothing steers the
        // terminal.
        {R"({"type":"log","payload":"Error: x\n    at f\r\n    at g\rshell: quitting\u2028\u001b]52;\u000b\u000c\u0085"})",
         {"page: Error: x", "page:     at f", "page:     at g",
          R"(page: shell: quitting\u2028\u001b]52;\u000b\u000c\u0085)"}},
        {R"({"type":"log","payload":"ends with a break\n"})",
         {"page: ends with a break", "page: "}},
    };
    for (const Case& c : cases) {
        platform.fakeOutput.lines.clear();
        auto reply = webView().post(c.body);
        EXPECT_EQ(lines(), c.printed) << c.body;
        EXPECT_EQ(reply.calls, 1);
        EXPECT_EQ(reply.result, std::nullopt) << c.body;
    }
    EXPECT_TRUE(host->messages.empty());
}

TEST_F(Shell, MessagesOverTheSizeLimitAreRefusedUnread) {
    make(true);
    // Messages of exactly the limit and one byte over it, each with an id that asks for a reply.
    auto sized = [](std::size_t size, const std::string& type) {
        // The x's fill what head and tail leave of the wanted size. For "big" the head has 32
        // bytes and the tail 2, so the payload is 34 bytes shorter than the whole message, which
        // is the number checked below.
        std::string head = R"({"type":")" + type + R"(","id":1,"payload":")";
        std::string tail = R"("})";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    constexpr std::size_t limit = ScriptMessage::maxBodyBytes;
    // A long message is read once the main loop is idle.
    auto answered = webView().send(sized(limit, "big"));
    // Nothing is answered until the queue has been advanced; a long message doesn't hold up the
    // caller.
    EXPECT_EQ(answered->calls, 0);
    platform.fakeQueue.advance(2 * MessageIntake::quietSeconds);
    EXPECT_EQ(answered->result, "null");
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].second->get_ref<const std::string&>().size(), limit - 34);
    // The one line is the echo of the message, since logging is on.
    ASSERT_EQ(lines().size(), 1u);
    platform.fakeOutput.lines.clear();

    for (const char* type : {"big", "log"}) {
        // Refused from its length alone, at once.
        auto reply = webView().post(sized(limit + 1, type));
        // No waiting here: the refusal is there as soon as post returns. It gives no result in
        // spite of the id, and neither the host nor the log sees the message.
        EXPECT_EQ(reply.calls, 1);
        EXPECT_EQ(reply.result, std::nullopt);
        EXPECT_EQ(reply.error, std::nullopt);
    }
    EXPECT_EQ(host->messages.size(), 1u);
    EXPECT_TRUE(lines().empty());
}

// The host comes first so that its work is done by the time the page's promise settles. The result
// depends on whether "id" is present and not on its value: 0 and null count as ids too.
TEST_F(Shell, OtherMessagesReachTheHostBeforeTheReply) {
    make(true);
    std::vector<std::string> order;
    host->onMessage = [&] { order.push_back("host"); };
    std::optional<std::string> result;
    shell->handleMessage({R"({"type":"game-active-response","payload":true,"id":0})"},
                         [&](std::optional<std::string> value, std::optional<std::string>) {
                             order.push_back("reply");
                             result = value;
                         });
    EXPECT_EQ(order, (std::vector<std::string>{"host", "reply"}));
    EXPECT_EQ(result, "null");
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].first, "game-active-response");
    EXPECT_EQ(host->messages[0].second, json(true));
    EXPECT_EQ(lines(), std::vector<std::string>{"page: message game-active-response true"});

    // Without "id" there is no reply value; without "payload" the host gets none and the
    // echo keeps its trailing blank; a null payload is a present null.
    platform.fakeOutput.lines.clear();
    EXPECT_EQ(webView().post(R"({"type":"custom"})").result, std::nullopt);
    EXPECT_EQ(webView().post(R"({"type":"custom","payload":null,"id":null})").result, "null");
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"page: message custom ", "page: message custom null"}));
    // An absent payload reaches the host as nullopt, while an explicit null arrives as a JSON
    // null; the next line checks the second.
    EXPECT_EQ(host->messages[1].second, std::nullopt);
    EXPECT_EQ(host->messages[2].second, json(nullptr));

    // JSON.stringify writes a broken string's lone surrogate as an escape: still a message.
    EXPECT_EQ(webView().post(R"({"type":"lone\ud800","payload":"a\udc00b","id":1})").result,
              "null");
    // The bytes ef bf bd are U+FFFD in UTF-8, which takes the place of the surrogate that has no
    // partner.
    EXPECT_EQ(host->messages[3].first, "lone\xef\xbf\xbd");
    // The expected text is split in two because a hex escape takes as many hex digits as follow
    // it: a "b" straight after \xbd would become part of the number.
    EXPECT_EQ(host->messages[3].second, json("a\xef\xbf\xbd"
                                             "b"));
}

TEST_F(Shell, EchoesOnlyWhenLogging) {
    make(false);
    webView().post(R"({"type":"custom","payload":"a"})");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(host->messages.size(), 1u);
}

// The reply depends on the id alone, so the page isn't left waiting when nobody handles its
// message.
TEST_F(Shell, WithTheHostGoneTheReplyStillFollowsTheIdRule) {
    make(false);
    host.reset();
    EXPECT_EQ(webView().post(R"({"type":"x","id":1})").result, "null");
    EXPECT_EQ(webView().post(R"({"type":"x"})").result, std::nullopt);
}

TEST_F(Shell, AMessageAfterTheShellIsGoneGetsAnEmptyReply) {
    make(false);
    // Keeps the web view alive past the shell. A message it still delivers must not reach the
    // destroyed shell, but is answered once with nothing, even though it has an id.
    auto webViewKept = platform.lastWebView;
    shell.reset();
    auto reply = webViewKept->post(R"({"type":"x","id":1})");
    EXPECT_EQ(reply.calls, 1);
    EXPECT_EQ(reply.result, std::nullopt);
}

// The outer list holds the two arguments for apply: the event's name and one list with its own
// arguments, which stays a list even when empty. If the page has no __shell yet, the script gives
// 0 instead of throwing. "</script>" needs no escape, as the text is evaluated directly and not
// written into HTML.
TEST_F(Shell, DispatchBuildsOneCallWithTheArgumentsAsOneList) {
    make(false);
    shell->dispatch("check-game-active", json::array());
    shell->dispatch("menu-command", json::array({"difficulty", 3}));
    shell->dispatch("menu-command", json::array({"sound", false}));
    shell->dispatch("x", json::array({"</script>", "a\"b"}));
    ASSERT_EQ(webView().evaluations.size(), 4u);
    EXPECT_EQ(
        webView().evaluations[0].script,
        R"(window.__shell ? window.__shell.dispatch.apply(null, ["check-game-active",[]]) : 0;)");
    EXPECT_EQ(
        webView().evaluations[1].script,
        R"(window.__shell ? window.__shell.dispatch.apply(null, ["menu-command",["difficulty",3]]) : 0;)");
    EXPECT_EQ(
        webView().evaluations[2].script,
        R"(window.__shell ? window.__shell.dispatch.apply(null, ["menu-command",["sound",false]]) : 0;)");
    EXPECT_EQ(
        webView().evaluations[3].script,
        R"(window.__shell ? window.__shell.dispatch.apply(null, ["x",["</script>","a\"b"]]) : 0;)");
}

// Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2, and 1e300 is held at the
// largest 64-bit integer. The text "3" is not taken for a number; that, null, undefined and errors
// all give nothing.
TEST_F(Shell, DispatchCompletionGetsTheIntegerOrNothing) {
    make(false);
    struct Case {
        ScriptResult result;
        std::optional<std::int64_t> value;
    } cases[] = {
        {ScriptResult::value("0", "0"), 0},
        {ScriptResult::value("2", "2"), 2},
        {ScriptResult::value("2.9", "2.9"), 2},
        {ScriptResult::value("-2.9", "-2.9"), -2},
        {ScriptResult::value("1e300", "1e300"), INT64_MAX},
        {ScriptResult::value("\"3\"", "3"), std::nullopt},
        {ScriptResult::value("null", "null"), std::nullopt},
        {ScriptResult::value(std::nullopt, "function"), std::nullopt},
        {ScriptResult::undefined(), std::nullopt},
        {ScriptResult::error("TypeError"), std::nullopt},
    };
    for (const Case& c : cases) {
        // The outer optional tells whether the completion ran at all, the inner one whether it
        // brought a number.
        std::optional<std::optional<std::int64_t>> got;
        shell->dispatch("e", json::array(), [&](std::optional<std::int64_t> v) { got = v; });
        webView().evaluations.back().completion(c.result);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.value) << c.result.json.value_or("-");
    }
}

TEST_F(Shell, DispatchOfTextThatIsNotUtf8CallsNothing) {
    make(false);
    bool called = false;
    // Starts with a number so that the completion has to overwrite it: the caller hears "nothing"
    // at once, and no script reaches the page.
    std::optional<std::int64_t> value = 5;
    shell->dispatch("e", json::array({std::string("\xff")}), [&](auto v) {
        called = true;
        value = v;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(value, std::nullopt);
    EXPECT_TRUE(webView().evaluations.empty());
}

// The game's own schemes stay in the web view, but only in lower case: "GAME:" is cancelled. A web
// address may load in a subframe; elsewhere the load is cancelled and the address is opened
// outside if a gesture came with it. http, https, mailto and tel are handed on in these rows;
// other schemes, relative paths and a missing address are dropped.
TEST_F(Shell, NavigationStaysInsideForTheGameSchemesAndLeavesForTheWeb) {
    make(false);
    using Target = NavigationAction::Target;
    struct Case {
        std::optional<std::string> url;
        Target target;
        bool gesture;
        NavigationPolicy policy;
        bool opened;
    } cases[] = {
        {"game://app/index.html", Target::MainFrame, false, NavigationPolicy::Allow, false},
        {"about:blank", Target::NewWindow, false, NavigationPolicy::Allow, false},
        {"blob:game://app/1", Target::SubFrame, false, NavigationPolicy::Allow, false},
        {"data:text/plain,x", Target::UnknownFrame, false, NavigationPolicy::Allow, false},
        {"GAME://app/", Target::MainFrame, true, NavigationPolicy::Cancel, false},
        {"https://example.org/", Target::MainFrame, true, NavigationPolicy::Cancel, true},
        {"https://example.org/", Target::NewWindow, true, NavigationPolicy::Cancel, true},
        {"https://example.org/", Target::SubFrame, true, NavigationPolicy::Allow, false},
        {"https://example.org/", Target::UnknownFrame, true, NavigationPolicy::Cancel, true},
        {"mailto:a@example.org", Target::UnknownFrame, true, NavigationPolicy::Cancel, true},
        {"tel:+123", Target::MainFrame, true, NavigationPolicy::Cancel, true},
        {"http://example.org/", Target::MainFrame, true, NavigationPolicy::Cancel, true},
        // Without the player's gesture (a page's script clicking a link, opening a window,
        // setting its location) nothing goes outside, in any frame.
        {"https://example.org/", Target::MainFrame, false, NavigationPolicy::Cancel, false},
        {"https://example.org/", Target::NewWindow, false, NavigationPolicy::Cancel, false},
        {"https://example.org/", Target::UnknownFrame, false, NavigationPolicy::Cancel, false},
        {"mailto:a@example.org?subject=s&body=b", Target::UnknownFrame, false,
         NavigationPolicy::Cancel, false},
        // Addresses that could start local programs are never handed on.
        {"file:///usr/bin/xterm", Target::MainFrame, true, NavigationPolicy::Cancel, false},
        {"smb://host/share", Target::MainFrame, true, NavigationPolicy::Cancel, false},
        {"javascript:alert(1)", Target::MainFrame, true, NavigationPolicy::Cancel, false},
        {"steam://run/1", Target::NewWindow, true, NavigationPolicy::Cancel, false},
        {"relative/path", Target::MainFrame, true, NavigationPolicy::Cancel, false},
        {std::nullopt, Target::MainFrame, true, NavigationPolicy::Cancel, false},
    };
    std::uint64_t gestures = 0;
    for (const Case& c : cases) {
        platform.fakeWorkspace.opened.clear();
        // Each gesture row gets a new number, because one gesture opens only one address; 0 means
        // that there was none.
        NavigationPolicy policy =
            shell->decidePolicyForNavigationAction({c.url, c.target, c.gesture ? ++gestures : 0});
        EXPECT_EQ(policy, c.policy) << c.url.value_or("(none)");
        EXPECT_EQ(platform.fakeWorkspace.opened.size(), c.opened ? 1u : 0u)
            << c.url.value_or("(none)");
    }
}

// Link clicks and new windows draw on the same gesture, so the 20 calls with number 3 open one
// address. Number 2 is then refused as older than the one already spent.
TEST_F(Shell, OneGestureHandsOutOneAddress) {
    make(false);
    using Target = NavigationAction::Target;
    // A click whose handler clicks ten links, opens windows, and loops back to older gestures.
    for (int i = 0; i < 10; ++i) {
        shell->decidePolicyForNavigationAction({"https://example.org/a", Target::UnknownFrame, 3});
        shell->createWebView({"https://example.org/b", Target::NewWindow, 3});
    }
    shell->decidePolicyForNavigationAction({"https://example.org/c", Target::UnknownFrame, 2});
    EXPECT_EQ(platform.fakeWorkspace.opened, std::vector<std::string>{"https://example.org/a"});
    // A refused address spends no gesture; the next gesture opens again.
    shell->decidePolicyForNavigationAction({"file:///etc/passwd", Target::UnknownFrame, 4});
    // Works with gesture 4 although the file address came first under the same number: only an
    // address that is really opened uses the gesture up.
    shell->decidePolicyForNavigationAction({"mailto:a@example.org", Target::UnknownFrame, 4});
    shell->createWebView({"https://example.org/d", Target::NewWindow, 5});
    EXPECT_EQ(platform.fakeWorkspace.opened,
              (std::vector<std::string>{"https://example.org/a", "mailto:a@example.org",
                                        "https://example.org/d"}));
}

TEST_F(Shell, AGestureGoesOutsideOnlyWhileItIsFresh) {
    make(false);
    using Target = NavigationAction::Target;
    auto& queue = platform.fakeQueue;
    // Moves the clock well away from zero, so that a press 30 seconds ago still has a positive
    // time.
    queue.advance(100);
    // A press a second ago still counts (a page's handler may wait for a promise or a short
    // timer); one from longer ago is no longer the player's, whatever WebKit says.
    struct Case {
        // Seconds between the press and the request. The limit itself still counts as fresh; a
        // hundredth of a second more doesn't.
        double age;
        bool opened;
    } cases[] = {{0, true},
                 {GameShell::gestureLifetime, true},
                 {GameShell::gestureLifetime + 0.01, false},
                 {30, false}};
    std::uint64_t gesture = 0;
    for (const Case& c : cases) {
        platform.fakeWorkspace.opened.clear();
        NavigationAction action{"https://example.org/", Target::UnknownFrame, ++gesture,
                                queue.now() - c.age};
        shell->decidePolicyForNavigationAction(action);
        EXPECT_EQ(platform.fakeWorkspace.opened.size(), c.opened ? 1u : 0u) << c.age;
        // A new number again, so that a refusal here is due to the age and not to a gesture
        // already spent. Opening a window follows the same limit as clicking a link.
        shell->createWebView(
            {"https://example.org/w", Target::NewWindow, ++gesture, queue.now() - c.age});
        EXPECT_EQ(platform.fakeWorkspace.opened.size(), c.opened ? 2u : 0u) << c.age;
    }
}

TEST_F(Shell, RefusedDownloadsAreOneLineOnStandardError) {
    make(false);
    struct Case {
        std::optional<std::string> url;
        std::string line;
    } cases[] = {
        {"blob:game://app/5f0c", "quillmere: refused a download of blob:game://app/5f0c\n"},
        {std::nullopt, "quillmere: refused a download of ?\n"},
        {"data:text/plain,a\nshell: quitting\x1b]52;c;eA==\x07",
         "quillmere: refused a download of data:text/plain,a\\u000ashell: "
         "quitting\\u001b]52;c;eA==\\u0007\n"},
        {"data:," + std::string(100000, 'x'),
         "quillmere: refused a download of data:," + std::string(194, 'x') + "...\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        shell->downloadRefused(c.url);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    }
    EXPECT_TRUE(lines().empty());
}

// The first call opens its address outside. The others open nothing: a game address doesn't belong
// outside, the third has no address, and the last has no gesture.
TEST_F(Shell, NewWindowsAreNeverMade) {
    make(false);
    shell->createWebView({"https://example.org/x", NavigationAction::Target::NewWindow, 1});
    shell->createWebView({"game://app/index.html", NavigationAction::Target::NewWindow, 2});
    shell->createWebView({std::nullopt, NavigationAction::Target::NewWindow, 3});
    shell->createWebView({"https://example.org/y", NavigationAction::Target::NewWindow, 0});
    EXPECT_EQ(platform.fakeWorkspace.opened, std::vector<std::string>{"https://example.org/x"});
}

TEST_F(Shell, FinishedLoadsShowTheViewAndRunOnLoadOnce) {
    make(false);
    int runs = 0;
    shell->setOnLoad([&] { ++runs; });
    shell->didFinishNavigation();
    // Hides the view by hand, so that the second finished load has to show it again; the onLoad
    // callback must still not run a second time.
    webView().hidden = true;
    shell->didFinishNavigation();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(webView().hidden);
    EXPECT_TRUE(shell->loaded());

    // When the page's process ends, the shell loads the start page again, with a limit of 60
    // seconds. Finishing that load doesn't repeat onLoad either.
    shell->webContentProcessDidTerminate();
    ASSERT_EQ(webView().loads.size(), 1u);
    EXPECT_EQ(webView().loads[0].url, "game://app/index.html");
    EXPECT_EQ(webView().loads[0].timeoutInterval, 60);
    shell->didFinishNavigation();
    EXPECT_EQ(runs, 1);
}

// The first end reloads at once; after it the wait starts at 1 second and doubles, and what would
// be 32 is held at 30. This keeps a page that dies on each load from being restarted in a tight
// loop.
TEST_F(Shell, ReloadsAfterEndsInQuickSuccessionAreSpacedOut) {
    make(false);
    auto& queue = platform.fakeQueue;
    auto loads = [&] { return webView().loads.size(); };
    // Each end comes as soon as the page it brought back is there: 0, 1, 2, 4 … 30, 30 s.
    std::vector<double> waits;
    for (int end = 0; end < 8; ++end) {
        std::size_t before = loads();
        double started = queue.now();
        shell->webContentProcessDidTerminate();
        // For an immediate reload the loop is skipped and the wait is 0. The check inside ends the
        // test if no reload comes, as 31 seconds is just over the longest wait.
        while (loads() == before) {
            ASSERT_LT(queue.now() - started, 31) << "no reload after end " << end;
            // All the expected waits are multiples of this half-second step, so the measured times
            // can be compared exactly.
            queue.advance(0.5);
        }
        waits.push_back(queue.now() - started);
    }
    EXPECT_EQ(waits, (std::vector<double>{0, 1, 2, 4, 8, 16, 30, 30}));

    // A minute of calm after the last reload, and the next end reloads at once again.
    queue.advance(60);
    std::size_t before = loads();
    shell->webContentProcessDidTerminate();
    EXPECT_EQ(loads(), before + 1);

    // An end while quitting brings nothing back, nor does a reload that was waiting.
    shell->webContentProcessDidTerminate();
    // The end just before followed a reload directly, so its own reload is still waiting when the
    // quit arrives. The 60 seconds after it are longer than any wait, so a reload that hadn't been
    // cancelled would show.
    shell->applicationWillTerminate();
    queue.advance(60);
    EXPECT_EQ(loads(), before + 1);
}

// While the view is in no window the alert has no sheet window and blocks the whole application;
// once hostWindow is set, dialogs belong to that window.
TEST_F(Shell, DialogsAreSheetsOnTheWindowOrApplicationModal) {
    make(false);
    bool alertClosed = false;
    shell->runJavaScriptAlertPanel("Hi", [&] { alertClosed = true; });
    ASSERT_EQ(platform.fakeAlerts.shown.size(), 1u);
    EXPECT_EQ(platform.fakeAlerts.shown[0].sheetWindow, nullptr);
    EXPECT_EQ(platform.fakeAlerts.shown[0].alert.messageText, "Hi");
    ASSERT_EQ(platform.fakeAlerts.shown[0].alert.buttons.size(), 1u);
    EXPECT_EQ(platform.fakeAlerts.shown[0].alert.buttons[0].title, "OK");
    // Closing the alert without a button must still run its completion, because the page's script
    // waits for it.
    platform.fakeAlerts.respond(0, std::nullopt);
    EXPECT_TRUE(alertClosed);

    auto window = std::make_shared<fake::FakeWindow>();
    webView().hostWindow = window;
    std::vector<bool> answers;
    // OK, Cancel, and closed without a button.
    for (platform::AlertResponse response :
         {platform::AlertResponse(0), platform::AlertResponse(1), platform::AlertResponse()}) {
        // Button 0 is OK and gives true; Cancel and closing without a choice both give false.
        shell->runJavaScriptConfirmPanel("Sure?", [&](bool ok) { answers.push_back(ok); });
        auto& shown = platform.fakeAlerts.shown.back();
        EXPECT_EQ(shown.sheetWindow, window.get());
        ASSERT_EQ(shown.alert.buttons.size(), 2u);
        EXPECT_EQ(shown.alert.buttons[0].title, "OK");
        EXPECT_EQ(shown.alert.buttons[1].title, "Cancel");
        // The alerts shown pile up over the test, so the newest is answered by the last index.
        platform.fakeAlerts.respond(platform.fakeAlerts.shown.size() - 1, response);
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
}

// A text of exactly the limit is shown unchanged. A longer one keeps that many characters and gets
// one ellipsis after them, so what is shown is one character longer than the limit.
TEST_F(Shell, DialogTextsAreCutBeforeTheyReachTheToolkit) {
    make(false);
    const std::size_t most = GameShell::maxDialogCharacters;
    const std::string fits(most, 'a');
    const std::string huge(10'000'000, 'b');
    shell->runJavaScriptAlertPanel(huge, [] {});
    shell->runJavaScriptConfirmPanel(huge, [](bool) {});
    shell->runJavaScriptAlertPanel(fits, [] {});
    ASSERT_EQ(platform.fakeAlerts.shown.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(platform.fakeAlerts.shown[i].alert.messageText,
                  std::string(most, 'b') + "\u2026");
    }
    EXPECT_EQ(platform.fakeAlerts.shown[2].alert.messageText, fits);
    // The platform's own prompt can't be cut, so a prompt too long is not shown at all.
    EXPECT_TRUE(shell->mayShowTextInputPanel(fits));
    // One character over the limit is already too long for a prompt.
    EXPECT_FALSE(shell->mayShowTextInputPanel(fits + "a"));
}

}  // namespace
}  // namespace qm
