#include "webhost/GameShell.h"

#include <filesystem>
#include <system_error>

#include "common/ApplicationFolder.h"
#include "common/Diagnostics.h"
#include "common/LaunchOptions.h"
#include "common/Text.h"
#include "common/TextFile.h"
#include "common/Texts.h"
#include "platform/Platform.h"
#include "scheme/ContentSecurityPolicy.h"
#include "scheme/GameScheme.h"
#include "scheme/GameSchemeHandler.h"
#include "webhost/GameShellHost.h"
#include "webhost/NavigationRules.h"
#include "webhost/PageCall.h"
#include "webhost/PageMessage.h"
#include "webhost/PageProtocol.h"
#include "webhost/PageScripts.h"
#include "webhost/PageSpeech.h"
#include "webhost/PermissionPolicy.h"
#include "webhost/StartPage.h"
#include "webhost/WeakHandler.h"

namespace qm {

using nlohmann::json;

GameShell::GameShell(platform::Platform& platform, bool logPage)
    : platform_(platform), logPage_(logPage) {}

Result<std::shared_ptr<GameShell>> GameShell::create(platform::Platform& platform,
                                                     const LaunchOptions& options,
                                                     const std::string& platformText, bool logPage,
                                                     const WebHostOptions& host) {
    auto shell = std::make_shared<GameShell>(platform, logPage);
    const platform::Bundle& bundle = platform.bundle();

    std::optional<std::string> web = bundle.pathForResource("web", "");
    std::string lookedFor = bundle.resourcePath() + "/web";
    std::error_code error;
    if (host.webFolder) {
        bool isFolder = std::filesystem::is_directory(*host.webFolder, error);
        web = isFolder ? host.webFolder : std::nullopt;
        lookedFor = *host.webFolder;
    }
    if (!web) {
        // Without its game files the program has nothing to show; say where they were looked for.
        return Failure{"the game files folder is missing: " + lookedFor};
    }
    if (host.webFolder &&
        !std::filesystem::is_regular_file(std::filesystem::path(*web) / startFile, error)) {
        // A working copy without its start page would show only an error page.
        return Failure{"the web folder has no " + std::string(startFile) +
                       ", the page's start: " + *web};
    }

    platform::WebViewConfiguration configuration;
    auto access = host.webFolder ? ServedFile::Access::Read : ServedFile::Access::Map;
    auto handler =
        std::make_shared<GameSchemeHandler>(*web, platform.contentTypeRegistry(), access);
    handler->setContentSecurityPolicy(
        ContentSecurityPolicy::forOrigins(bundle.infoDictionary().origins()));
    configuration.urlSchemeHandlers.emplace_back(std::string(GameScheme::name), handler);
    configuration.usesPersistentDefaultDataStore = true;
    if (host.webFolder) {
        configuration.dataStoreSubfolder = ApplicationFolder::developerStoreName;
    }
    configuration.mediaRequiresUserAction = false;
    configuration.developerExtras = host.inspector;
    shell->rendering_ =
        RenderingChoice(bundle.infoDictionary().rendering(), !host.acceleratedCompositing);
    configuration.acceleratedCompositing = shell->rendering_.composited();
    std::optional<double> framePeriod;
    if (shell->rendering_.pacesFrames()) {
        framePeriod = RenderingChoice::framePeriod(platform.screens().screens());
    }

    // What the game's page asks of the engine (info.json's "Engine").
    EngineFeatures engine = bundle.infoDictionary().engine();
    configuration.sharedMemory = engine.threads;
    configuration.storageAPI = engine.storage;
    configuration.fullScreen = bundle.infoDictionary().window().fullScreen;
    if (engine.threads) {
        handler->isolateCrossOrigin();
    }

    std::optional<std::string> bridge;
    if (auto path = bundle.pathForResource("bridge", "js")) {
        bridge = TextFile::read(*path);
    }
    configuration.userScripts =
        PageScripts::userScripts(platformText, bridge, logPage, options.automationMode(),
                                 shell->rendering_.watchesForWebGL(), framePeriod);
    if (engine.threads) {
        configuration.userScripts.push_back(PageScripts::crossOriginIsolationScript());
    }
    platform::ScreenReaders& readers = platform.screenReaders();
    bool speaks = PageSpeech::watchesPage(readers.accessibilityOn(), readers.pageTreeInWindow());
    if (speaks) {
        configuration.userScripts.push_back({PageSpeech::watchScript()});
    }

    std::weak_ptr<GameShell> weak = shell;
    shell->intake_ = MessageIntake::create(
        platform.mainQueue(),
        [weak](const platform::ScriptMessage& message, const platform::ScriptReply& reply) {
            if (auto self = weak.lock()) {
                self->handleMessage(message, reply);
            } else {
                reply(std::nullopt, std::nullopt);
            }
        });
    shell->webView_ = platform.makeWebView(configuration);
    shell->webView_->addScriptMessageHandlerWithReply(std::make_shared<WeakHandler>(shell),
                                                      "shell");
    shell->webView_->setNavigationDelegate(shell);
    shell->webView_->setUIDelegate(shell);
    shell->webView_->setHidden(true);
    if (speaks) {
        shell->speech_ = std::make_shared<PageSpeech>(platform.mainQueue(), shell->webView_,
                                                      bundle.infoDictionary().name());
    }
    return shell;
}

void GameShell::dispatch(const std::string& name, const json& args, DispatchCompletion completion) {
    auto script = PageCall::dispatchScript(name, args);
    if (!script) {
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    webView_->evaluateJavaScript(*script, [completion](const platform::ScriptResult& result) {
        if (completion) {
            completion(PageCall::integerValue(result));
        }
    });
}

void GameShell::receiveMessage(std::shared_ptr<platform::IncomingScriptMessage> message,
                               platform::ScriptReply reply) {
    intake_->receive(std::move(message), std::move(reply));
}

void GameShell::handleMessage(const platform::ScriptMessage& message,
                              const platform::ScriptReply& reply) {
    auto parsed = PageMessage::parse(message);
    if (!parsed) {
        reply(std::nullopt, std::nullopt);
        return;
    }
    if (parsed->type == PageProtocol::log) {
        print("page: ", PageMessage::payloadText(std::move(parsed->payload)));
        reply(std::nullopt, std::nullopt);
        return;
    }
    if (logPage_) {
        print("page: ",
              "message " + parsed->type + " " + PageMessage::payloadText(parsed->payload));
    }
    if (parsed->type == PageProtocol::menuLanguage) {
        // What any page could read from the menu bar itself; the tag is letters, digits and
        // hyphens, so it is quoted as it stands.
        reply(parsed->hasId ? std::optional<std::string>('"' + Texts::language() + '"')
                            : std::nullopt,
              std::nullopt);
        return;
    }
    if (parsed->type == PageProtocol::webGLContext) {
        // Any page may send it, and at worst gets what a browser gives every page.
        if (rendering_.pageMadeWebGLContext()) {
            webView_->setAcceleratedCompositing(true);
        }
    } else if (speech_ && speech_->handle(parsed->type, parsed->payload)) {
        // Said for the page; it is no business of the host's.
    } else if (auto host = host_.lock()) {
        host->handlePageMessage(parsed->type, parsed->payload);
    }
    // No message kind has a result of its own, so a reply asked for is JSON null.
    reply(parsed->hasId ? std::optional<std::string>("null") : std::nullopt, std::nullopt);
}

void GameShell::print(const std::string& prefix, const std::string& text) {
    // Each line of the page's text (a stack trace, say) is a line of its own, and each begins
    // with the prefix, so a page can never write a line of its own choosing (a forged "shell: "
    // report, say). Every other control is escaped, so nothing steers the terminal.
    for (std::string_view part : text::splitLines(text)) {
        std::string line(prefix);
        line += text::oneLine(part);
        platform_.standardOutput().writeLine(line);
    }
}

platform::NavigationPolicy GameShell::decidePolicyForNavigationAction(
    const platform::NavigationAction& action) {
    if (!action.url) {
        return platform::NavigationPolicy::Cancel;
    }
    if (NavigationRules::loadsInside(NavigationRules::scheme(*action.url))) {
        return platform::NavigationPolicy::Allow;
    }
    if (action.target == platform::NavigationAction::Target::SubFrame) {
        return platform::NavigationPolicy::Allow;
    }
    // The main frame, a new window, or a frame the platform cannot name (it may be the main
    // frame): the game page never leaves, and the address goes outside only for the player.
    openOutside(action);
    return platform::NavigationPolicy::Cancel;
}

void GameShell::didFinishNavigation() {
    webView_->setHidden(false);
    if (!loaded_) {
        loaded_ = true;
        if (onLoad_) {
            onLoad_();
        }
        return;
    }
    // A copy runs: the callable may replace itself.
    if (auto onNavigation = onNavigation_) {
        onNavigation();
    }
}

void GameShell::webContentProcessDidTerminate() {
    // Ending with the application is no crash to recover from.
    if (terminating_) {
        return;
    }
    platform::MainQueue& queue = platform_.mainQueue();
    double wait = reloadBackOff_.waitAfterEnd(queue.now());
    if (wait <= 0) {
        webView_->loadRequest(startRequest());
        return;
    }
    std::weak_ptr<GameShell> weak = weak_from_this();
    queue.asyncAfter(wait, [weak] {
        auto self = weak.lock();
        if (self && !self->terminating_) {
            self->webView_->loadRequest(startRequest());
        }
    });
}

void GameShell::downloadRefused(const std::optional<std::string>& url) {
    // The address is the page's (a data: address can hold a whole file), so the line is cut
    // short and its controls escaped.
    constexpr std::size_t shown = 200;
    std::string address = url.value_or("?");
    if (address.size() > shown) {
        address = text::truncateUtf8(address, shown) + "...";
    }
    Diagnostics::print("refused a download of " + text::oneLine(address));
}

void GameShell::reload() {
    webView_->reload();
}

void GameShell::createWebView(const platform::NavigationAction& action) {
    openOutside(action);
}

void GameShell::openOutside(const platform::NavigationAction& action) {
    // A page's own script may click links or open windows as often as it likes; only the
    // player's gesture hands an address to the desktop, and each gesture only one.
    if (action.gesture == 0 || action.gesture <= lastGestureOut_ ||
        platform_.mainQueue().now() - action.gestureTime > gestureLifetime) {
        return;
    }
    if (action.url && NavigationRules::mayOpenOutside(NavigationRules::scheme(*action.url))) {
        lastGestureOut_ = action.gesture;
        platform_.workspace().openURL(*action.url);
    }
}

void GameShell::showDialog(const platform::Alert& alert, platform::AlertCompletion completion) {
    if (auto window = webView_->window()) {
        platform_.alerts().beginSheetModal(alert, *window, std::move(completion));
    } else {
        platform_.alerts().runModal(alert, std::move(completion));
    }
}

void GameShell::runJavaScriptAlertPanel(const std::string& message,
                                        std::function<void()> completion) {
    platform::Alert alert;
    alert.messageText = text::truncateCharacters(message, maxDialogCharacters);
    alert.buttons = {{"OK", std::nullopt, false}};
    showDialog(alert, [completion = std::move(completion)](auto) { completion(); });
}

void GameShell::runJavaScriptConfirmPanel(const std::string& message,
                                          std::function<void(bool)> completion) {
    platform::Alert alert;
    alert.messageText = text::truncateCharacters(message, maxDialogCharacters);
    alert.buttons = {{"OK", std::nullopt, false}, {"Cancel", std::nullopt, false}};
    // OK is the first button.
    showDialog(alert, [completion = std::move(completion)](platform::AlertResponse response) {
        completion(response == 0u);
    });
}

bool GameShell::decidePermissionRequest(const platform::PermissionRequest& request) {
    if (PermissionPolicy::grants(request)) {
        return true;
    }
    Diagnostics::print("refused the page's request for " + text::oneLine(request.name));
    return false;
}

bool GameShell::mayShowTextInputPanel(const std::string& message) {
    // The platform's own prompt shows the page's text as it stands, so a text too long for a
    // dialog is no question the player is asked.
    return text::truncateCharacters(message, maxDialogCharacters).size() == message.size();
}

}  // namespace qm
