#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qm {

// The application folder's info.json: its id, name, versions and update feed. A damaged file
// must not keep the game from starting, so whatever stands there gives an object, and the
// entries a program looks for are simply missing when the file can't be used.
struct InformationDictionary {
    // A handful of short entries; a larger file is not one this program shipped.
    static constexpr std::size_t maxBytes = 1024 * 1024;

    static InformationDictionary load(const std::string& path);

    // The name people read when the dictionary has none.
    static constexpr std::string_view defaultName = "Quillmere";

    // An entry that is text; empty when it is missing or is something else (a number, say).
    std::string text(const std::string& key) const;
    // The application's name ("Name"), or the default one.
    std::string name() const;

    nlohmann::json values = nlohmann::json::object();
    // Why the file was not used ("<path>: not a JSON object"), worth one line to whoever reads
    // diagnostics; absent when it was read.
    std::optional<std::string> problem;
};

}  // namespace qm
