/*
 * Takes the application from launch to exit: builds the menu, then the game's shell and window,
 * and settles whether a quit may go ahead. The menu is made before shell_ exists, so its commands
 * check for the shell when they are used. With a shell present, an unforced quit is first
 * cancelled while the page is asked about a running match. The page's reply, or a timeout, then
 * leads to a second terminate call that passes because forceQuit_ is set, or to an alert.
 * Callbacks hold the delegate weakly, so a shared_ptr must own it before launch begins.
 */
#include "app/AppDelegate.h"

#include <algorithm>

#include "app/ShellWindow.h"
#include "automation/TestHooks.h"
#include "common/ApplicationFolder.h"
#include "common/Diagnostics.h"
#include "common/LaunchOptions.h"
#include "common/Texts.h"
#include "menus/Menus.h"
#include "platform/Platform.h"
#include "updates/Updater.h"
#include "webhost/GameShell.h"
#include "webhost/LiveReload.h"
#include "webhost/PageProtocol.h"
#include "webhost/StartPage.h"

namespace qm {

namespace {

// How long the page has to say whether a match is active. Silence counts as no match, so a page
// that hangs cannot keep the application open.
constexpr double quitCheckTimeout = 0.5;
constexpr platform::Color backgroundColor{75.0 / 255.0, 79.0 / 255.0, 85.0 / 255.0, 1.0};

}  // namespace

// options_ is built from the member because the parameter has already been moved from, so the
// class must declare commandLine_ before options_.
AppDelegate::AppDelegate(platform::Platform& platform, CommandLine commandLine,
                         bool softwareRendering)
    : platform_(platform),
      commandLine_(std::move(commandLine)),
      softwareRendering_(softwareRendering),
      options_(std::make_shared<const LaunchOptions>(commandLine_.launchOptions)) {}

void AppDelegate::applicationWillFinishLaunching() {
    if (options_->automationMode()) {
        platform_.application().setActivationPolicyProhibited();
    }
    // Has to exist before the menu is built, which takes its update item from it; it is started
    // only once the window is set up.
    updater_ = std::make_shared<Updater>(platform_, options_, commandLine_.relaunchArguments());
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto sink = [weak](const std::string& command,
                       const std::vector<menus::MenuArgument>& arguments) {
        if (auto self = weak.lock()) {
            self->sendMenuCommand(command, arguments);
        }
    };
    // Stays empty outside a developer session. The commands look up shell_ when chosen, not now,
    // since it is still null here.
    std::optional<menus::DeveloperCommands> developer;
    if (commandLine_.developerSession()) {
        developer.emplace();
        developer->reload = [weak] {
            auto self = weak.lock();
            if (self && self->shell_) {
                self->shell_->reload();
            }
        };
        if (commandLine_.inspector) {
            developer->showInspector = [weak] {
                auto self = weak.lock();
                if (self && self->shell_) {
                    self->shell_->webView()->showInspector();
                }
            };
        }
    }
    platform_.application().setMainMenu(menus::Menus::makeMainMenu(
        applicationName(), gameMenus(), sink, updater_->makeCheckForUpdatesItem(),
        platform_.application().standardActions(), developer,
        platform_.bundle().infoDictionary().window().fullScreen));
}

menus::GameMenuBar AppDelegate::gameMenus() const {
    // A game without a menus file has the shell's items alone.
    auto path = platform_.bundle().pathForResource(std::string(ApplicationFolder::gameMenus), "");
    if (!path) {
        return {};
    }
    auto menus = menus::GameMenus::load(*path, menus::Menus::shellKeys());
    if (!menus) {
        // The folder's check refuses such a file before a build; one changed since then costs
        // the game its items, not the player the application.
        Diagnostics::print("ignoring " + menus.error());
        return {};
    }
    return std::move(*menus);
}

void AppDelegate::sendMenuCommand(const std::string& command,
                                  const std::vector<menus::MenuArgument>& arguments) {
    // The menu exists before the page does; a command that comes first has nowhere to go.
    if (!shell_) {
        return;
    }
    // The command and its arguments travel as one flat array: command c with arguments a and b
    // becomes [c, a, b]. The visit unwraps each variant so that the plain value is stored.
    nlohmann::json list = nlohmann::json::array({command});
    for (const menus::MenuArgument& argument : arguments) {
        std::visit([&list](auto value) { list.push_back(value); }, argument);
    }
    shell_->dispatch(std::string(PageProtocol::menuCommand), list);
}

void AppDelegate::applicationDidFinishLaunching() {
    bool logPage = options_->truthy(LaunchOptions::log);
    auto shell =
        GameShell::create(platform_, *options_, platform_.platformText(), logPage,
                          {commandLine_.webFolder, commandLine_.inspector, !softwareRendering_});
    if (!shell) {
        // Nothing to show: the entry ends the program with the failure's status.
        Diagnostics::print(shell.error());
        cannotStart_ = true;
        // shell_ is still empty, so applicationShouldTerminate replies Now without trying to ask a
        // page.
        platform_.application().terminate();
        return;
    }
    shell_ = std::move(*shell);
    shell_->setHost(weak_from_this());

    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform::Application& application = platform_.application();
    // The quit callback forces the decision first, so an automated quit is not held up by the
    // question about a match. It captures the application by reference and calls terminate even if
    // the delegate is gone, so the platform must outlive the hooks.
    testHooks_ = std::make_shared<TestHooks>(platform_, options_, shell_, [weak, &application] {
        if (auto self = weak.lock()) {
            self->decideToQuit();
        }
        application.terminate();
    });
    // Set after testHooks_ is filled, which the callback uses without a check, and before the load
    // is requested, so that its end cannot be missed.
    shell_->setOnLoad([weak] {
        if (auto self = weak.lock()) {
            self->platform_.updateFramework().pageLoaded();
            self->testHooks_->run();
        }
    });
    // The first load starts the web content and network processes. Asked for before the window
    // is made, they start while it is built and shown; the load's events come later, from the
    // main loop, so the window is there before the page can have finished loading.
    shell_->webView()->loadRequest(startRequest());

    using namespace platform;
    GameWindow game = platform_.bundle().infoDictionary().window();
    Size page{static_cast<double>(game.width), static_cast<double>(game.height)};
    Size minimum{static_cast<double>(game.minimumWidth), static_cast<double>(game.minimumHeight)};
    auto window = platform_.makeWindow(
        {{0, 0}, page}, StyleMaskTitled | StyleMaskClosable | StyleMaskMiniaturizable |
                            (game.resizable ? StyleMaskResizable : 0u));
    window_ = std::make_shared<ShellWindow>(window, options_->automationMode());
    window->setTitle(applicationName());
    window->setBackgroundColor(backgroundColor);
    window->setContentView(shell_->webView());
    window->setDelegate(weak_from_this());

    if (options_->automationMode()) {
        // The page size is not fitted to a screen in automation, so the minimum is used unchanged.
        if (game.resizable) {
            window->setContentMinSize(minimum);
        }
        placeOffScreen(*window_, platform_.screens());
    } else {
        // A window larger than the screen's usable area would hide part of the game.
        Size fitted = fitOnPointerScreen(*window_, platform_.screens(), page);
        if (game.resizable) {
            // The minimum may not exceed the fitted size, or it would ask for more than the screen
            // holds. With a minimum of 1024 x 768 and a fitted size of 1000 x 700, it becomes 1000
            // x 700.
            window->setContentMinSize(
                {std::min(minimum.width, fitted.width), std::min(minimum.height, fitted.height)});
        }
        placeOnPointerScreen(*window_, platform_.screens());
        window->present();
    }
    updater_->start();

    if (commandLine_.watch && commandLine_.webFolder) {
        // Hides the outer shell, which has been moved from. Being weak, it lets a folder change
        // that comes after the shell is gone pass without effect.
        std::weak_ptr<GameShell> shell = shell_;
        liveReload_ = LiveReload::start(platform_.folderWatcher(), platform_.mainQueue(),
                                        *commandLine_.webFolder, [shell] {
                                            if (auto alive = shell.lock()) {
                                                alive->reload();
                                            }
                                        });
    }
}

std::string AppDelegate::applicationName() const {
    return platform_.bundle().infoDictionary().name();
}

void AppDelegate::applicationWillTerminate() {
    // Null when the shell could not be created, a path that also ends in terminate.
    if (shell_) {
        shell_->applicationWillTerminate();
    }
}

void AppDelegate::applicationShouldHandleReopen() {
    // Another launch of the game: the player wants the window that is already open.
    if (window_ && !options_->automationMode()) {
        window_->window().present();
    }
}

// Only records the decision; the caller still has to terminate. Nothing here takes it back, so
// later close and quit requests pass at once.
void AppDelegate::decideToQuit() {
    forceQuit_ = true;
}

// Closing the window is treated as a request to quit: the window stays open while terminate runs
// the check, and closes freely once the quit is decided.
bool AppDelegate::windowShouldClose() {
    if (forceQuit_) {
        return true;
    }
    platform_.application().terminate();
    return false;
}

// Never waits for the page. The first request replies Cancel and starts the check; if no match is
// active, the answer sets forceQuit_ and calls terminate again, and that second request gets Now.
platform::TerminateReply AppDelegate::applicationShouldTerminate() {
    using platform::TerminateReply;
    // Before launch completes there is no page to ask.
    if (forceQuit_ || !shell_) {
        return TerminateReply::Now;
    }
    // A further request during the check, or while the alert is open, is turned away so that no
    // second question or sheet appears.
    if (quitCheckRunning_) {
        return TerminateReply::Cancel;
    }
    quitCheckRunning_ = true;
    // The callback is copied before it is called, and the copies share this flag, so a copy called
    // again after the answer does nothing.
    auto answered = std::make_shared<bool>(false);
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    quitCheckAnswer_ = [weak, answered](bool active) {
        auto self = weak.lock();
        if (!self || *answered) {
            return;
        }
        *answered = true;
        self->quitCheckAnswer_ = nullptr;
        // quitCheckRunning_ stays set while the alert is open; the alert's own callback clears it.
        if (active) {
            self->showQuitAlert();
            return;
        }
        // Must come before terminate, which would otherwise ask the page all over again.
        self->decideToQuit();
        self->quitCheckRunning_ = false;
        self->platform_.application().terminate();
    };
    // Sent only after quitCheckAnswer_ is set, so even an immediate reply finds its receiver.
    shell_->dispatch(std::string(PageProtocol::checkGameActive), nlohmann::json::array());
    platform_.mainQueue().asyncAfter(quitCheckTimeout, [weak] {
        auto self = weak.lock();
        if (self && self->quitCheckAnswer_) {
            // Copied first: the answer clears the field it lives in.
            auto answer = self->quitCheckAnswer_;
            answer(false);
        }
    });
    return TerminateReply::Cancel;
}

void AppDelegate::handlePageMessage(const std::string& type,
                                    const std::optional<nlohmann::json>& payload) {
    if (type != PageProtocol::gameActiveResponse || !quitCheckAnswer_) {
        return;
    }
    // Copied because the callback clears the field, which would destroy the function while it is
    // still running.
    auto answer = quitCheckAnswer_;
    answer(answerIsActive(payload));
}

// Only true and a number equal to 1 mean a match is running; a missing payload, 2 or the string
// "true" do not, and the quit goes ahead without an alert. The type is tested before each get
// because get throws on a mismatch.
bool AppDelegate::answerIsActive(const std::optional<nlohmann::json>& payload) {
    if (!payload) {
        return false;
    }
    if (payload->is_boolean()) {
        return payload->get<bool>();
    }
    return payload->is_number() && payload->get<double>() == 1.0;
}

void AppDelegate::showQuitAlert() {
    platform::Alert alert;
    alert.style = platform::AlertStyle::Warning;
    // The name is filled in after translation, so the text to look up is the same for every game.
    alert.messageText = Texts::fill(tr("Quit %s?"), {applicationName()});
    alert.informativeText = tr("A match is in progress. Are you sure you want to quit?");
    alert.buttons = {{tr("Quit"), "", true}, {tr("Cancel"), "\r", false}};
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    platform_.alerts().beginSheetModal(alert, window_->window(), [weak](auto response) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Cleared for either button: left set after Cancel, it would have later quit requests
        // refused without asking the page.
        self->quitCheckRunning_ = false;
        // Quit is the first button.
        if (response == 0u) {
            self->decideToQuit();
            self->platform_.application().terminate();
        } else {
            // The player keeps the match: whoever asked to quit hears that it won't happen.
            self->platform_.application().terminationCancelled();
        }
    });
}

}  // namespace qm
