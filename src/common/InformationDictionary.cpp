/*
 * Reads a JSON object from disk and hands out its entries as typed values with fallbacks. load()
 * fills either values or problem; after a failure values stays the empty object it starts as, so
 * the readers need no check of their own. window() and engine() pass their nested entry to side()
 * and flag(), which accept null for a missing one.
 */
#include "common/InformationDictionary.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/JsonText.h"
#include "common/TextFile.h"

namespace qm {

InformationDictionary InformationDictionary::load(const std::string& path) {
    InformationDictionary dictionary;
    auto contents = TextFile::read(path, maxBytes);
    if (!contents) {
        // The failed read gives no reason, so the path is looked at again just to word the
        // problem. The last branch takes whatever the first three don't explain.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            dictionary.problem = path + ": " + std::strerror(errno);
        } else if (!S_ISREG(info.st_mode)) {
            dictionary.problem = path + ": not a file";
        } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
            dictionary.problem = path + ": larger than 1 MiB";
        } else {
            dictionary.problem = path + ": not readable as UTF-8 text";
        }
        return dictionary;
    }
    auto parsed = JsonText::parse(*contents);
    // Valid JSON such as [1, 2] is turned down too, because the readers look entries up by key.
    if (!parsed || !parsed->is_object()) {
        dictionary.problem = path + ": not a JSON object";
        return dictionary;
    }
    dictionary.values = std::move(*parsed);
    return dictionary;
}

std::string InformationDictionary::name() const {
    std::string named = text("Name");
    return named.empty() ? std::string(defaultName) : named;
}

namespace {

// The sides the build lets through; anything else (a damaged file) reads as the default.
constexpr int smallestSide = 200;
constexpr int largestSide = 16384;

// The pointer leads into `object` itself, so it holds only while that object lives unchanged.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto found = object.find(key);
    return found != object.end() ? &*found : nullptr;
}

bool flag(const nlohmann::json* object, const char* key) {
    const nlohmann::json* value = object != nullptr ? member(*object, key) : nullptr;
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

int side(const nlohmann::json* object, const char* key, int fallback) {
    const nlohmann::json* value = object != nullptr ? member(*object, key) : nullptr;
    if (value == nullptr || !value->is_number_integer()) {
        return fallback;
    }
    auto pixels = value->get<std::int64_t>();
    // The range is checked on 64 bits before narrowing, so a huge number can't wrap into a
    // plausible side: 1280 is kept, while 199 and 20000 give the fallback.
    return pixels >= smallestSide && pixels <= largestSide ? static_cast<int>(pixels) : fallback;
}

}  // namespace

GameWindow InformationDictionary::window() const {
    const nlohmann::json* entry = member(values, "Window");
    GameWindow window;
    window.width = side(entry, "Width", window.width);
    window.height = side(entry, "Height", window.height);
    window.resizable = flag(entry, "Resizable");
    window.fullScreen = flag(entry, "FullScreen");
    window.minimumWidth = window.width;
    window.minimumHeight = window.height;
    if (window.resizable) {
        // A minimum above the starting size is lowered to it: Width 1280 with MinimumWidth 1600
        // gives 1280, as does a missing minimum.
        window.minimumWidth = std::min(side(entry, "MinimumWidth", window.width), window.width);
        window.minimumHeight = std::min(side(entry, "MinimumHeight", window.height), window.height);
    }
    return window;
}

EngineFeatures InformationDictionary::engine() const {
    const nlohmann::json* entry = member(values, "Engine");
    // The values fill EngineFeatures by position, so they must follow its field order.
    return {flag(entry, "Threads"), flag(entry, "Storage")};
}

std::vector<std::string> InformationDictionary::origins() const {
    std::vector<std::string> found;
    auto list = values.find("Origins");
    if (list != values.end() && list->is_array()) {
        for (const auto& entry : *list) {
            if (entry.is_string()) {
                found.push_back(entry.get<std::string>());
            }
        }
    }
    return found;
}

std::string InformationDictionary::text(const char* key) const {
    auto found = values.find(key);
    return found != values.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace qm
