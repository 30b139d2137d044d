#pragma once

#include <memory>

#include "app/AppDelegate.h"
#include "app/LaunchOptions.h"
#include "fake/FakePlatform.h"

namespace qm::testing {

// A launched application on the fake platform.
using Options = LaunchOptions::Dictionary;

struct LaunchedApp {
    explicit LaunchedApp(LaunchOptions::Dictionary arguments = {}) {
        platform.arguments = std::move(arguments);
        options = std::make_shared<const LaunchOptions>(platform.argumentDomain());
        delegate = std::make_shared<AppDelegate>(platform, options);
        platform.app.setDelegate(delegate);
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
    }

    fake::FakeWebView& webView() { return *platform.lastWebView; }
    fake::FakeWindow& window() { return *platform.lastWindow; }

    // The page answers "check-game-active" the way a game page does.
    void pageAnswers(const std::string& payloadJson) {
        webView().post(R"({"type":"game-active-response","payload":)" + payloadJson + "}");
    }

    fake::FakePlatform platform;
    std::shared_ptr<const LaunchOptions> options;
    std::shared_ptr<AppDelegate> delegate;
};

}  // namespace qm::testing
