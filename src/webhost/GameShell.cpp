#include "webhost/GameShell.h"

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/LaunchOptions.h"
#include "common/Text.h"
#include "common/TextFile.h"
#include "platform/Platform.h"
#include "scheme/GameSchemeHandler.h"
#include "webhost/GameShellHost.h"
#include "webhost/NavigationRules.h"
#include "webhost/PageCall.h"
#include "webhost/PageMessage.h"
#include "webhost/PageScripts.h"
#include "webhost/StartPage.h"
#include "webhost/WeakHandler.h"

namespace qm {

using nlohmann::json;

GameShell::GameShell(platform::Platform& platform, bool logPage)
    : platform_(platform), logPage_(logPage) {}

std::shared_ptr<GameShell> GameShell::create(platform::Platform& platform,
                                             const LaunchOptions& options,
                                             const std::string& platformText, bool logPage,
                                             const WebHostOptions& host) {
    auto shell = std::make_shared<GameShell>(platform, logPage);
    const platform::Bundle& bundle = platform.bundle();

    std::optional<std::string> web = bundle.pathForResource("web", "");
    std::string lookedFor = bundle.resourcePath() + "/web";
    if (host.webFolder) {
        std::error_code error;
        bool isFolder = std::filesystem::is_directory(*host.webFolder, error);
        web = isFolder ? host.webFolder : std::nullopt;
        lookedFor = *host.webFolder;
    }
    if (!web) {
        // Without its game files the program has nothing to show; say where they were looked for.
        std::fprintf(stderr, "quillmere: the game files folder is missing: %s\n",
                     lookedFor.c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    // The installed game is served from the folder this run started with, wherever an update
    // moves it: a program that keeps running after an install serves its own build to the end.
    // Where /proc is missing, the folder is served by its path.
    std::string served = *web;
    if (!host.webFolder) {
        UniqueFd folder(::open(web->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        std::string pinned = folder ? "/proc/self/fd/" + std::to_string(folder.get()) : "";
        std::error_code error;
        if (!pinned.empty() && std::filesystem::is_directory(pinned, error)) {
            served = pinned;
            shell->webFolder_ = std::move(folder);
        }
    }

    platform::WebViewConfiguration configuration;
    auto access = host.webFolder ? ServedFile::Access::Read : ServedFile::Access::Map;
    configuration.urlSchemeHandlers.emplace_back(
        "game",
        std::make_shared<GameSchemeHandler>(served, platform.contentTypeRegistry(), access));
    configuration.usesPersistentDefaultDataStore = true;
    configuration.mediaRequiresUserAction = false;
    configuration.developerExtras = host.inspector;
    configuration.acceleratedCompositing = host.acceleratedCompositing;

    std::optional<std::string> bridge;
    if (auto path = bundle.pathForResource("bridge", "js")) {
        bridge = TextFile::read(*path);
    }
    configuration.userScripts =
        PageScripts::userScripts(platformText, bridge, logPage, options.automationMode());

    shell->webView_ = platform.makeWebView(configuration);
    shell->webView_->addScriptMessageHandlerWithReply(std::make_shared<WeakHandler>(shell),
                                                      "shell");
    shell->webView_->setNavigationDelegate(shell);
    shell->webView_->setUIDelegate(shell);
    shell->webView_->setHidden(true);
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

void GameShell::handleMessage(const platform::ScriptMessage& message,
                              const platform::ScriptReply& reply) {
    auto parsed = PageMessage::parse(message);
    if (!parsed) {
        reply(std::nullopt, std::nullopt);
        return;
    }
    if (parsed->type == "log") {
        print("page: ", PageMessage::payloadText(parsed->payload));
        reply(std::nullopt, std::nullopt);
        return;
    }
    if (logPage_) {
        print("page: ",
              "message " + parsed->type + " " + PageMessage::payloadText(parsed->payload));
    }
    if (auto host = host_.lock()) {
        host->handlePageMessage(parsed->type, parsed->payload);
    }
    // No message kind has a result of its own, so a reply asked for is JSON null.
    reply(parsed->hasId ? std::optional<std::string>("null") : std::nullopt, std::nullopt);
}

void GameShell::print(const std::string& prefix, const std::string& text) {
    // Every line of the page's text carries the prefix, so a page can never write a line of
    // its own choosing (a forged "shell: " report, say).
    for (std::string_view line : text::splitLines(text)) {
        platform_.standardOutput().writeLine(prefix + std::string(line));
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
    using Target = platform::NavigationAction::Target;
    switch (action.target) {
        case Target::SubFrame:
            return platform::NavigationPolicy::Allow;
        case Target::MainFrame:
        case Target::NewWindow:
            openOutside(action.url);
            return platform::NavigationPolicy::Cancel;
        case Target::UnknownFrame:
            // It may be the main frame, so the game page never leaves. What the user clicked
            // still opens outside; an address a frame loads by itself is not opened at all.
            if (action.userInitiated) {
                openOutside(action.url);
            }
            return platform::NavigationPolicy::Cancel;
    }
    return platform::NavigationPolicy::Cancel;
}

void GameShell::didFinishNavigation() {
    webView_->setHidden(false);
    if (loaded_) {
        return;
    }
    loaded_ = true;
    if (onLoad_) {
        onLoad_();
    }
}

void GameShell::webContentProcessDidTerminate() {
    // Ending with the application is no crash to recover from.
    if (terminating_) {
        return;
    }
    webView_->loadRequest(startRequest());
}

void GameShell::reload() {
    webView_->reload();
}

void GameShell::createWebView(const platform::NavigationAction& action) {
    openOutside(action.url);
}

void GameShell::openOutside(const std::optional<std::string>& url) {
    if (url && NavigationRules::mayOpenOutside(NavigationRules::scheme(*url))) {
        platform_.workspace().openURL(*url);
    }
}

void GameShell::showDialog(const platform::Alert& alert, std::function<void(int)> completion) {
    if (auto window = webView_->window()) {
        platform_.alerts().beginSheetModal(alert, *window, std::move(completion));
    } else {
        platform_.alerts().runModal(alert, std::move(completion));
    }
}

void GameShell::runJavaScriptAlertPanel(const std::string& message,
                                        std::function<void()> completion) {
    platform::Alert alert;
    alert.messageText = message;
    alert.buttons = {{"OK", std::nullopt, false}};
    showDialog(alert, [completion = std::move(completion)](int) { completion(); });
}

void GameShell::runJavaScriptConfirmPanel(const std::string& message,
                                          std::function<void(bool)> completion) {
    platform::Alert alert;
    alert.messageText = message;
    alert.buttons = {{"OK", std::nullopt, false}, {"Cancel", std::nullopt, false}};
    showDialog(alert, [completion = std::move(completion)](int response) {
        completion(response == platform::AlertFirstButtonReturn);
    });
}

}  // namespace qm
