#pragma once

// How an archive's entry names and link targets resolve, followed as plain text. The fuzz
// targets hold the extractor's answers against these.
#include <string_view>
#include <vector>

namespace qm::fuzz {

// The names between the slashes, without the empty and "." ones, which change nothing.
inline std::vector<std::string_view> namesIn(std::string_view path) {
    std::vector<std::string_view> names;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (!part.empty() && part != ".") {
            names.push_back(part);
        }
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return names;
}

// Whether a name lands inside the folder it is unpacked into: relative, without "..".
inline bool nameInside(std::string_view name) {
    if (name.empty() || name.front() == '/') {
        return false;
    }
    for (std::string_view part : namesIn(name)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// Follows a relative target from the folder that holds the link: ".." climbs, a name
// descends. False when it climbs above the top.
inline bool resolvesInside(std::string_view linkName, std::string_view target) {
    auto depth = static_cast<long>(namesIn(linkName).size()) - 1;
    for (std::string_view part : namesIn(target)) {
        depth += part == ".." ? -1 : 1;
        if (depth < 0) {
            return false;
        }
    }
    return true;
}

// Whether every ".." stands before the first name. One after a name climbs from wherever that
// name leads, which may itself be a link, so the text alone cannot tell where it ends.
inline bool climbsOnlyFirst(std::string_view target) {
    bool named = false;
    for (std::string_view part : namesIn(target)) {
        if (part != "..") {
            named = true;
        } else if (named) {
            return false;
        }
    }
    return true;
}

// A link whose target provably stays inside: relative, climbing only first, never above the top.
inline bool linkInside(std::string_view linkName, std::string_view target) {
    return !target.empty() && target.front() != '/' && climbsOnlyFirst(target) &&
           resolvesInside(linkName, target);
}

}  // namespace qm::fuzz
