#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "menus/MenuCommandSink.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "webhost/GameShellHost.h"

namespace qm::platform {
class Platform;
}

namespace qm {

class GameShell;
class LaunchOptions;
class ShellWindow;
class TestHooks;
class Updater;

// The application's delegate: runs the launch sequence, owns the window, the web host and
// the automation hooks, and holds every quit to the page's say.
class AppDelegate final : public platform::ApplicationDelegate,
                          public platform::WindowDelegate,
                          public GameShellHost,
                          public std::enable_shared_from_this<AppDelegate> {
  public:
    AppDelegate(platform::Platform& platform, std::shared_ptr<const LaunchOptions> options);

    // ApplicationDelegate
    void applicationWillFinishLaunching() override;
    void applicationDidFinishLaunching() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override { return true; }
    platform::TerminateReply applicationShouldTerminate() override;
    bool terminationPending() const override { return quitCheckRunning_; }

    // WindowDelegate: the close button acts as Quit.
    bool windowShouldClose() override;

    // GameShellHost: the page's answer to "check-game-active".
    void handlePageMessage(const std::string& type,
                           const std::optional<nlohmann::json>& payload) override;

    const std::shared_ptr<ShellWindow>& window() const { return window_; }
    const std::shared_ptr<GameShell>& shell() const { return shell_; }
    bool forceQuit() const { return forceQuit_; }
    bool quitCheckRunning() const { return quitCheckRunning_; }

    // The menu's command sink: "menu-command" to the page with the command and its arguments.
    void sendMenuCommand(const std::string& command,
                         const std::vector<menus::MenuArgument>& arguments);

    const std::shared_ptr<Updater>& updater() const { return updater_; }

    // How the page's answer payload reads as a boolean: true, or a number equal to 1.
    static bool answerIsActive(const std::optional<nlohmann::json>& payload);

  private:
    void showQuitAlert();

    platform::Platform& platform_;
    std::shared_ptr<const LaunchOptions> options_;

    std::shared_ptr<ShellWindow> window_;
    std::shared_ptr<GameShell> shell_;
    std::shared_ptr<TestHooks> testHooks_;
    // Made on first use, while the menu is built, and kept for the whole run.
    std::shared_ptr<Updater> updater_;
    bool forceQuit_ = false;
    bool quitCheckRunning_ = false;
    std::function<void(bool)> quitCheckAnswer_;
};

}  // namespace qm
