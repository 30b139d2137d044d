/*
 * Answers questions about the launch arguments by looking them up in one map, with truthy()
 * joining text() and isTruthy().
 */
#include "common/LaunchOptions.h"

#include <algorithm>
#include <array>

#include "common/Text.h"

namespace qm {

namespace {

constexpr std::array<std::string_view, 3> truthyWords = {"yes", "1", "true"};

}  // namespace

bool LaunchOptions::isTruthy(std::string_view text) {
    // Only letter case is evened out: "YES" counts, " yes" with its space doesn't.
    std::string lowered = text::asciiLowercase(text);
    return std::find(truthyWords.begin(), truthyWords.end(), lowered) != truthyWords.end();
}

bool LaunchOptions::automationMode() const {
    // Keys are compared with case, so "ShellLog" turns the mode on and "shellLog" doesn't.
    return std::any_of(arguments_.begin(), arguments_.end(),
                       [](const auto& entry) { return entry.first.starts_with(automationPrefix); });
}

std::optional<std::string> LaunchOptions::text(const std::string& key) const {
    auto found = arguments_.find(key);
    if (found == arguments_.end() || !found->second.is_string()) {
        return std::nullopt;
    }
    return found->second.get<std::string>();
}

bool LaunchOptions::truthy(const std::string& key) const {
    auto value = text(key);
    return value && isTruthy(*value);
}

}  // namespace qm
