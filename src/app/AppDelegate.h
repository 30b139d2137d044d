#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "menus/GameMenus.h"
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
class LiveReload;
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
    // `softwareRendering`: the display draws without a GPU, and the page is drawn to match.
    AppDelegate(platform::Platform& platform, CommandLine commandLine,
                bool softwareRendering = false);

    // ApplicationDelegate
    void applicationWillFinishLaunching() override;
    void applicationDidFinishLaunching() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override { return true; }
    platform::TerminateReply applicationShouldTerminate() override;
    void applicationWillTerminate() override;
    void applicationShouldHandleReopen() override;

    // WindowDelegate: the close button acts as Quit.
    bool windowShouldClose() override;

    // GameShellHost: the page's answer to "check-game-active".
    void handlePageMessage(const std::string& type,
                           const std::optional<nlohmann::json>& payload) override;

    const std::shared_ptr<ShellWindow>& window() const { return window_; }
    const std::shared_ptr<GameShell>& shell() const { return shell_; }
    const LaunchOptions& options() const { return *options_; }
    bool forceQuit() const { return forceQuit_; }
    // The launch found nothing to show (no game files): the run ends at once, and failed.
    bool cannotStart() const { return cannotStart_; }
    bool quitCheckRunning() const { return quitCheckRunning_; }

    // The menu's command sink: "menu-command" to the page with the command and its arguments.
    void sendMenuCommand(const std::string& command,
                         const std::vector<menus::MenuArgument>& arguments);

    const std::shared_ptr<Updater>& updater() const { return updater_; }

    // How the page's answer payload reads as a boolean: true, or a number equal to 1.
    static bool answerIsActive(const std::optional<nlohmann::json>& payload);

  private:
    // The name people read ("Quillmere"): the window's title and the texts that name the game.
    std::string applicationName() const;
    // The game's own menu items, from the application folder's menus file.
    menus::GameMenuBar gameMenus() const;
    void showQuitAlert();
    // Quitting is decided: the next termination request passes at once.
    void decideToQuit();

    platform::Platform& platform_;
    const CommandLine commandLine_;
    const bool softwareRendering_;
    std::shared_ptr<const LaunchOptions> options_;

    std::shared_ptr<ShellWindow> window_;
    std::shared_ptr<GameShell> shell_;
    std::shared_ptr<TestHooks> testHooks_;
    // Made on first use, while the menu is built, and kept for the whole run.
    std::shared_ptr<Updater> updater_;
    // A developer's --watch: reloads the page when the web folder changes.
    std::shared_ptr<LiveReload> liveReload_;
    bool forceQuit_ = false;
    bool cannotStart_ = false;
    bool quitCheckRunning_ = false;
    std::function<void(bool)> quitCheckAnswer_;
};

}  // namespace qm
