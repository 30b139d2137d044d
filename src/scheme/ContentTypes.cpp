/*
 * Picks a content type from a file's name alone, never from its bytes. The extension is cut out
 * and lowercased, then looked up in the built-in table, and only a miss there reaches the
 * registry. A name that neither knows gets the generic fallback.
 */
#include "scheme/ContentTypes.h"

#include <unordered_map>

#include "common/Text.h"

#include "platform/ContentTypeRegistry.h"

namespace qm {

namespace {

// Keys are lower case and have no dot, and the lookup is exact.
const std::unordered_map<std::string, std::string>& table() {
    // Built once, on first use; a function-local static is initialised thread-safely.
    static const std::unordered_map<std::string, std::string> types = {
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"wasm", "application/wasm"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"svg", "image/svg+xml"},
        {"ogg", "audio/ogg"},
        {"mp3", "audio/mpeg"},
        {"m4a", "audio/mp4"},
        {"wav", "audio/wav"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"txt", "text/plain; charset=utf-8"},
    };
    return types;
}

}  // namespace

std::optional<std::string_view> ContentTypes::fixed(std::string_view extension) {
    if (auto found = table().find(std::string(extension)); found != table().end()) {
        // The view points into the static table, which never changes, so it outlives this call.
        return found->second;
    }
    return std::nullopt;
}

std::string ContentTypes::extension(std::string_view path) {
    // The folders go first so that their dots don't count: "v1.2/readme" gives an empty text,
    // "a/b.tar.gz" gives "gz".
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string ContentTypes::forFileName(std::string_view fileName,
                                      const platform::ContentTypeRegistry& registry) {
    // Lowercasing lets "LOGO.PNG" match the "png" key.
    std::string ext = text::asciiLowercase(extension(fileName));
    if (auto type = fixed(ext)) {
        return std::string(*type);
    }
    // Without an extension there is nothing to ask the registry about.
    if (!ext.empty()) {
        if (auto registered = registry.preferredMIMETypeForExtension(ext)) {
            return *registered;
        }
    }
    return std::string(fallback);
}

}  // namespace qm
