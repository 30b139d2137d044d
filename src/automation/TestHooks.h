#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/WebView.h"

namespace qm::platform {
class Platform;
}

namespace qm {

class GameShell;
class LaunchOptions;

// The automation run: once the page has loaded, waits, runs a script in it, saves a snapshot
// and quits, as the "Shell…" launch options ask, reporting each step on standard output.
class TestHooks final : public std::enable_shared_from_this<TestHooks> {
  public:
    TestHooks(platform::Platform& platform, std::shared_ptr<const LaunchOptions> options,
              std::shared_ptr<GameShell> shell, std::function<void()> quit);

    // Decides whether to act and schedules the steps; returns at once.
    void run();

    // "ShellDelay" in seconds: a number as strtod reads it in the C locale over the whole
    // text, else 3. Negative delays run at once; infinite ones count as unreadable.
    static double delay(const LaunchOptions& options);

    // With "ShellQuit", how long the script may take before the run goes on without its value:
    // a page that never answers must not hold an automated run forever.
    static constexpr double evalTimeLimit = 60;

    // The text after "shell: " for a finished script evaluation.
    static std::string evalLine(const platform::ScriptResult& result);

  private:
    struct Steps {
        std::optional<std::string> script;
        std::optional<std::string> snapshotPath;
        bool quit = false;
    };

    void evaluate(Steps steps);
    // Reports the script's outcome and goes on, the first time only: its value, its time
    // running out and a navigation of the page may all come.
    void evaluated(Steps steps, const platform::ScriptResult& result);
    void snapshot(Steps steps);
    void finish(const Steps& steps);
    void say(const std::string& text);

    platform::Platform& platform_;
    std::shared_ptr<const LaunchOptions> options_;
    std::shared_ptr<GameShell> shell_;
    std::function<void()> quit_;
    // Which evaluation is awaited; 0 when none. Answers for another are late and dropped.
    std::uint64_t awaited_ = 0;
    std::uint64_t evaluations_ = 0;
};

}  // namespace qm
