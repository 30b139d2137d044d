#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "common/LaunchOptions.h"
#include "fake/FakePlatform.h"

namespace qm::testing {

// A launched application on the fake platform.
using Options = LaunchOptions::Dictionary;

struct LaunchedApp {
    explicit LaunchedApp(LaunchOptions::Dictionary arguments = {})
        : LaunchedApp(withOptions(std::move(arguments))) {}
    // `info`: the information dictionary's entries, when a test needs others than none;
    // `menus`: the game's menus file instead of the shipped game's, "" for none.
    explicit LaunchedApp(CommandLine commandLine, nlohmann::json info = nlohmann::json::object(),
                         std::optional<std::string> menus = std::nullopt) {
        platform.fakeBundle.info.values = std::move(info);
        if (menus && menus->empty()) {
            platform.fakeBundle.resources.erase("menus.json");
        } else if (menus) {
            platform.fakeBundle.resources["menus.json"] = *menus;
        }
        delegate = std::make_shared<AppDelegate>(platform, std::move(commandLine));
        platform.fakeApplication.setDelegate(delegate);
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
    }

    // A web view lets go of a completion once it has called it; the fake keeps every one for
    // the tests to call, and what they hold (the automation run, say) would otherwise keep the
    // whole launched application alive after the test.
    ~LaunchedApp() {
        if (platform.lastWebView) {
            platform.lastWebView->evaluations.clear();
            platform.lastWebView->asyncCalls.clear();
            platform.lastWebView->snapshots.clear();
        }
    }
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;

    static CommandLine withOptions(LaunchOptions::Dictionary arguments) {
        CommandLine line;
        line.launchOptions = std::move(arguments);
        return line;
    }

    const LaunchOptions& options() const { return delegate->options(); }
    fake::FakeWebView& webView() { return *platform.lastWebView; }
    fake::FakeWindow& window() { return *platform.lastWindow; }

    // The page answers "check-game-active" the way a game page does.
    void pageAnswers(const std::string& payloadJson) {
        webView().post(R"({"type":"game-active-response","payload":)" + payloadJson + "}");
    }

    fake::FakePlatform platform;
    std::shared_ptr<AppDelegate> delegate;
};

}  // namespace qm::testing
