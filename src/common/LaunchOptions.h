#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qm {

// The launch options: key and value pairs read once from the command line and never changed.
// Values are usually text; a platform whose argument domain holds numbers or booleans hands
// them over as they are, and they read as absent.
class LaunchOptions {
  public:
    using Dictionary = std::map<std::string, nlohmann::json>;

    explicit LaunchOptions(Dictionary arguments) : arguments_(std::move(arguments)) {}

    // The keys the program reads, each written here alone. Any key that begins with
    // `automationPrefix` puts the run in automation mode.
    static constexpr std::string_view automationPrefix = "Shell";
    static constexpr const char* eval = "ShellEval";
    static constexpr const char* evalFile = "ShellEvalFile";
    static constexpr const char* snapshot = "ShellSnapshot";
    static constexpr const char* delay = "ShellDelay";
    static constexpr const char* quit = "ShellQuit";
    static constexpr const char* log = "ShellLog";
    static constexpr const char* checkForUpdates = "ShellCheckForUpdates";

    // Whether a text, lower-cased, is "yes", "1" or "true".
    static bool isTruthy(std::string_view text);

    const Dictionary& launchArguments() const { return arguments_; }

    // True when any key begins with "Shell", whatever its value.
    bool automationMode() const;

    bool contains(const std::string& key) const { return arguments_.contains(key); }

    // The option's text; absent when it is missing or is not text.
    std::optional<std::string> text(const std::string& key) const;

    // The option read as text and tested with isTruthy; absent counts as false.
    bool truthy(const std::string& key) const;

  private:
    Dictionary arguments_;
};

}  // namespace qm
