#include "automation/TestHooks.h"

#include <locale.h>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "common/AtomicFile.h"
#include "common/JsonText.h"
#include "common/LaunchOptions.h"
#include "common/Text.h"
#include "common/TextFile.h"
#include "platform/Platform.h"
#include "webhost/GameShell.h"

namespace qm {

namespace {

constexpr double defaultDelay = 3.0;

// The value as JSON text with sorted keys, compact, and "/" written as "\/".
std::optional<std::string> sortedJson(const nlohmann::json& value) {
    std::string dumped;
    // dump throws on a string that is not valid UTF-8; evalLine then falls back to the result's
    // plain text.
    try {
        dumped = value.dump();  // objects keep their keys sorted
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    // A "/" can only stand inside a string in JSON text, so each one is escaped.
    std::string escaped;
    escaped.reserve(dumped.size());
    for (char c : dumped) {
        if (c == '/') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// Whole or not at all: a half-written picture must never stand at the path, and a snapshot that
// fails leaves whatever was there before. Gives why a write was refused, when it was: a path
// that another user's link would lead elsewhere says so rather than "no image".
std::optional<std::string> writeFile(const std::string& path,
                                     const std::vector<std::uint8_t>& bytes, bool& written) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bool refused = false;
    Status status = AtomicFile::write(path, text, 0666, &refused);
    written = static_cast<bool>(status);
    return refused ? std::optional<std::string>(status.error()) : std::nullopt;
}

}  // namespace

TestHooks::TestHooks(platform::Platform& platform, std::shared_ptr<const LaunchOptions> options,
                     std::shared_ptr<GameShell> shell, std::function<void()> quit)
    : platform_(platform),
      options_(std::move(options)),
      shell_(std::move(shell)),
      quit_(std::move(quit)) {}

double TestHooks::delay(const LaunchOptions& options) {
    std::string text = options.text(LaunchOptions::delay).value_or("");
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return defaultDelay;
    }
    // The user's locale may write decimals with a comma; the option never does.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    double seconds = strtod_l(text.c_str(), &end, cLocale);
    if (end != text.c_str() + text.size() || std::isnan(seconds) || std::isinf(seconds)) {
        return defaultDelay;
    }
    return std::max(seconds, 0.0);
}

std::string TestHooks::evalLine(const platform::ScriptResult& result) {
    using Kind = platform::ScriptResult::Kind;
    switch (result.kind) {
        case Kind::Error:
            return "eval error " + text::oneLine(result.text);
        case Kind::Undefined:
            return "eval undefined";
        case Kind::Value:
            break;
    }
    // JSON is preferred because its form is stable: {"b":1,"a":"x/y"} is printed as
    // {"a":"x\/y","b":1}. When it is absent, does not parse or cannot be written, the plain text
    // is used.
    if (result.json) {
        if (auto value = JsonText::parse(*result.json)) {
            if (auto written = sortedJson(*value)) {
                // JSON escapes the C0 controls in strings, but not DEL, C1 or U+2028.
                return "eval " + text::oneLine(*written);
            }
        }
    }
    return "eval " + text::oneLine(result.text);
}

void TestHooks::run() {
    Steps steps;
    steps.script = options_->text(LaunchOptions::eval);
    if (auto file = options_->text(LaunchOptions::evalFile)) {
        steps.script = TextFile::read(*file);
    }
    steps.snapshotPath = options_->text(LaunchOptions::snapshot);
    steps.quit = options_->truthy(LaunchOptions::quit);
    if (!steps.script && !steps.snapshotPath && !steps.quit) {
        return;
    }
    say("loaded " + text::oneLine(shell_->webView()->url().value_or("?")));
    platform_.mainQueue().asyncAfter(delay(*options_),
                                     [self = shared_from_this(), steps] { self->evaluate(steps); });
}

void TestHooks::evaluate(Steps steps) {
    if (!steps.script) {
        snapshot(std::move(steps));
        return;
    }
    std::weak_ptr<TestHooks> weak = weak_from_this();
    std::uint64_t evaluation = ++evaluations_;
    awaited_ = evaluation;
    auto settle = [weak, steps, evaluation](const platform::ScriptResult& result) {
        auto self = weak.lock();
        if (self && self->awaited_ == evaluation) {
            self->evaluated(steps, result);
        }
    };
    // The page's script world goes with the page: a navigation leaves the script unanswered.
    shell_->setOnNavigation([settle] {
        settle(platform::ScriptResult::error("the page navigated before the script answered"));
    });
    if (steps.quit) {
        platform_.mainQueue().asyncAfter(evalTimeLimit, [settle] {
            settle(platform::ScriptResult::error("no answer within " +
                                                 std::to_string(static_cast<int>(evalTimeLimit)) +
                                                 " seconds"));
        });
    }
    shell_->webView()->callAsyncJavaScript(*steps.script, settle);
}

void TestHooks::evaluated(Steps steps, const platform::ScriptResult& result) {
    awaited_ = 0;
    shell_->setOnNavigation({});
    say(evalLine(result));
    snapshot(std::move(steps));
}

void TestHooks::snapshot(Steps steps) {
    if (!steps.snapshotPath) {
        finish(steps);
        return;
    }
    auto self = shared_from_this();
    shell_->webView()->takeSnapshot([self, steps](std::shared_ptr<platform::Image> image,
                                                  std::optional<std::string> error) {
        const std::string& path = *steps.snapshotPath;
        auto png = image ? image->pngRepresentation() : std::nullopt;
        bool written = false;
        std::optional<std::string> refusal = png ? writeFile(path, *png, written) : std::nullopt;
        if (written) {
            self->say("snapshot " + path);
        } else if (refusal) {
            self->say("snapshot error " + text::oneLine(*refusal));
        } else {
            self->say("snapshot error " + (error ? text::oneLine(*error) : "no image"));
        }
        self->finish(steps);
    });
}

void TestHooks::finish(const Steps& steps) {
    // Without ShellQuit the chain simply ends here and the application keeps running.
    if (steps.quit) {
        say("quitting");
        quit_();
    }
}

void TestHooks::say(const std::string& text) {
    platform_.standardOutput().writeLine("shell: " + text);
}

}  // namespace qm
