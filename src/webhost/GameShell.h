#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/Result.h"
#include "platform/Alerts.h"
#include "platform/WebView.h"
#include "webhost/MessageIntake.h"
#include "webhost/ReloadBackOff.h"
#include "webhost/RenderingChoice.h"

namespace qm::platform {
class Platform;
}

namespace qm {

class GameShellHost;
class LaunchOptions;
class PageSpeech;

// How one run's web host differs from the player's default.
struct WebHostOptions {
    // Serve this folder (a developer's working copy) instead of the installed game, reading its
    // files on each request rather than mapping them, since they change while they are served.
    std::optional<std::string> webFolder;
    // WebKit's developer tools: the Web Inspector and "Inspect Element".
    bool inspector = false;
    // Whether the page's layers are composited with GL (not when the display draws in software).
    bool acceleratedCompositing = true;
};

// Owns the web view the game runs in: its configuration, the bridge to the page, and the
// answers to the web view's navigation and dialog questions.
class GameShell final : public platform::NavigationDelegate,
                        public platform::UIDelegate,
                        public std::enable_shared_from_this<GameShell> {
  public:
    using DispatchCompletion = std::function<void(std::optional<std::int64_t>)>;

    // Builds the web view, hidden and not yet loading. Fails when there is no game files folder:
    // the installation is broken, or the developer named a folder that isn't one.
    static Result<std::shared_ptr<GameShell>> create(platform::Platform& platform,
                                                     const LaunchOptions& options,
                                                     const std::string& platformText, bool logPage,
                                                     const WebHostOptions& host = {});

    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    void setHost(std::weak_ptr<GameShellHost> host) { host_ = std::move(host); }
    void setOnLoad(std::function<void()> onLoad) { onLoad_ = std::move(onLoad); }
    // Runs at every finished navigation after the first: the page before it is gone, and
    // whatever it was asked may never be answered.
    void setOnNavigation(std::function<void()> onNavigation) {
        onNavigation_ = std::move(onNavigation);
    }
    bool loaded() const { return loaded_; }
    bool logPage() const { return logPage_; }

    // Calls window.__shell.dispatch(name, args) in the page. `args` is a JSON array.
    void dispatch(const std::string& name, const nlohmann::json& args,
                  DispatchCompletion completion = {});

    // A page message as it arrives: read now or once the main loop is idle, in the order the
    // page posted them, or refused unread past the longest message or the budget.
    void receiveMessage(std::shared_ptr<platform::IncomingScriptMessage> message,
                        platform::ScriptReply reply);

    // One page message, read; `reply` is called exactly once before this returns.
    void handleMessage(const platform::ScriptMessage& message, const platform::ScriptReply& reply);

    // Loads the page now shown again (a developer's reload).
    void reload();

    // The application is ending: its web process ends with it, and is not brought back.
    void applicationWillTerminate() { terminating_ = true; }

    // NavigationDelegate
    platform::NavigationPolicy decidePolicyForNavigationAction(
        const platform::NavigationAction& action) override;
    void didFinishNavigation() override;
    void webContentProcessDidTerminate() override;
    void downloadRefused(const std::optional<std::string>& url) override;

    // UIDelegate
    void createWebView(const platform::NavigationAction& action) override;
    void runJavaScriptAlertPanel(const std::string& message,
                                 std::function<void()> completion) override;
    void runJavaScriptConfirmPanel(const std::string& message,
                                   std::function<void(bool)> completion) override;
    bool decidePermissionRequest(const platform::PermissionRequest& request) override;
    bool mayShowTextInputPanel(const std::string& message) override;

    // The most characters of a page's dialog text that are shown; the rest becomes "…". The
    // toolkit lays out the whole text of a dialog, and ten million characters hold the
    // program for minutes and take hundreds of megabytes.
    static constexpr std::size_t maxDialogCharacters = 4000;

    // How long after the player's press a navigation may still go outside: WebKit hands a
    // gesture on to timers and promises, but a page must not keep one for later.
    static constexpr double gestureLifetime = 1.0;

    GameShell(platform::Platform& platform, bool logPage);  // use create()

  private:
    void print(const std::string& prefix, const std::string& text);
    void openOutside(const platform::NavigationAction& action);
    void showDialog(const platform::Alert& alert, platform::AlertCompletion completion);

    platform::Platform& platform_;
    std::shared_ptr<platform::WebView> webView_;
    std::weak_ptr<GameShellHost> host_;
    // Speaks for the page where a screen reader can't read it; null where it can, or none listens.
    std::shared_ptr<PageSpeech> speech_;
    std::function<void()> onLoad_;
    std::function<void()> onNavigation_;
    RenderingChoice rendering_{"", false};
    bool loaded_ = false;
    bool terminating_ = false;
    ReloadBackOff reloadBackOff_;
    std::shared_ptr<MessageIntake> intake_;
    // The last gesture that handed an address outside.
    std::uint64_t lastGestureOut_ = 0;
    const bool logPage_;
};

}  // namespace qm
