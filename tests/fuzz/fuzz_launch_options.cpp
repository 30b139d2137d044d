// The command line is whoever starts the program: any argument vector, any bytes. The input is
// split at NUL bytes into the arguments, as the kernel hands them over.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "app/CommandLine.h"
#include "automation/TestHooks.h"
#include "common/LaunchOptions.h"

namespace {

using qm::LaunchOptions;
using qm::fuzz::require;

std::vector<std::string> splitAtNul(std::string_view bytes) {
    std::vector<std::string> arguments;
    while (true) {
        auto nul = bytes.find('\0');
        arguments.emplace_back(bytes.substr(0, nul));
        if (nul == std::string_view::npos) {
            return arguments;
        }
        bytes.remove_prefix(nul + 1);
    }
}

bool sameLetters(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowerWord[i]) {
            return false;
        }
    }
    return true;
}

bool truthyWord(std::string_view text) {
    return sameLetters(text, "yes") || sameLetters(text, "1") || sameLetters(text, "true");
}

// Every value is an argument as given, standing right after its "-Key".
void checkValuesAreArguments(const std::vector<std::string>& arguments,
                             const LaunchOptions::Dictionary& pairs) {
    std::set<std::pair<std::string_view, std::string_view>> neighbours;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        neighbours.emplace(arguments[i], arguments[i + 1]);
    }
    for (const auto& [key, value] : pairs) {
        require(!key.empty(), "an option without a name");
        require(!key.starts_with('-'), "a program option read as a launch option");
        require(value.is_string(), "a command-line value that is not text");
        std::string dashed = "-" + key;
        require(neighbours.contains({dashed, value.get_ref<const std::string&>()}),
                "a value that is not an argument after its key");
    }
}

void checkReaders(const LaunchOptions::Dictionary& pairs) {
    LaunchOptions options(pairs);
    bool shellKey = false;
    for (const auto& [key, value] : pairs) {
        shellKey = shellKey || key.starts_with(LaunchOptions::automationPrefix);
        auto text = options.text(key);
        require(text && *text == value.get<std::string>(), "text() differs from the value");
        require(options.truthy(key) == truthyWord(*text), "truthy() disagrees with the words");
        require(LaunchOptions::isTruthy(*text) == truthyWord(*text), "isTruthy is wrong");
    }
    require(options.automationMode() == shellKey, "automation mode without a Shell key or back");
    std::string missing = std::string(LaunchOptions::automationPrefix) + "Missing";
    while (pairs.contains(missing)) {
        missing += '+';
    }
    require(!options.text(missing) && !options.truthy(missing) && !options.contains(missing),
            "a missing option reads as something");

    double seconds = qm::TestHooks::delay(options);
    require(std::isfinite(seconds) && seconds >= 0, "a delay that is negative or not finite");
    auto given = options.text(LaunchOptions::delay);
    if (!given || given->empty() ||
        std::string_view(" \t\n\v\f\r").find(given->front()) != std::string_view::npos) {
        require(seconds == 3.0, "an unreadable delay is not the default");
        return;
    }
    // from_chars reads a subset of what strtod reads (no "+", no "0x"), always in the C
    // locale and rounded the same way; where it reads the whole text, both must agree.
    double expected = 0;
    auto [end, error] = std::from_chars(given->data(), given->data() + given->size(), expected);
    if (error == std::errc() && end == given->data() + given->size() && std::isfinite(expected)) {
        require(seconds == std::max(expected, 0.0), "a plain number read differently");
    }
}

// The launch options the command line gives; the program's own options ("--help" and the
// like) are read beside them.
LaunchOptions::Dictionary launchPairs(const std::vector<std::string>& arguments) {
    return qm::CommandLine::parse(arguments).launchOptions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments =
        splitAtNul(std::string_view(reinterpret_cast<const char*>(data), size));
    auto pairs = launchPairs(arguments);
    checkValuesAreArguments(arguments, pairs);
    checkReaders(pairs);

    // A later pair wins. After an empty argument, which is never a key, "-Key value" is read
    // as a pair whatever came before, and leaves every other option as it was, save a
    // trailing "-X" without a value, which now gets the empty text.
    std::string key = pairs.empty() ? LaunchOptions::delay : pairs.rbegin()->first;
    const std::string& last = arguments.back();
    std::string trailing = last.size() > 1 && last.front() == '-' ? last.substr(1) : "";
    auto later = arguments;
    later.insert(later.end(), {"", "-" + key, "later"});
    auto overridden = launchPairs(later);
    require(overridden.at(key) == "later", "a later pair did not win");
    for (const auto& [name, value] : pairs) {
        require(name == key || overridden.at(name) == value ||
                    (name == trailing && overridden.at(name) == ""),
                "a later pair changed another one");
    }
    require(overridden.size() <= pairs.size() + 2, "a later pair added more than itself");

    // An earlier pair loses to every pair the arguments give, and shifts nothing.
    auto earlier = later;
    earlier.insert(earlier.begin(), {"-" + key, "earlier"});
    require(launchPairs(earlier) == overridden, "an earlier pair won");
    return 0;
}
