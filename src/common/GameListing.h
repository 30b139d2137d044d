#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qm {

// The game folder's desktop.json, installed beside info.json: what the program says about the
// game it is (in --help and the About window) as the desktop entry and the metainfo say it. Like
// the information dictionary, a damaged file never keeps the game from starting: its entries
// are then simply empty, and what shows them leaves them out.
struct GameListing {
    // The listing holds a few paragraphs; a larger file is not one this program shipped.
    static constexpr std::size_t maxBytes = 1024 * 1024;

    static GameListing load(const std::string& path);

    // Each entry read by name; the keys are spelled nowhere else in the program.
    // One line that says what the game is ("Two-handed trick game against the computer").
    std::string summary() const { return text("Summary"); }
    // The game's licence as an SPDX expression ("GPL-3.0-or-later", "LicenseRef-proprietary").
    std::string license() const { return text("License"); }
    // The game's https home page.
    std::string homepage() const { return text("Homepage"); }
    // Who makes the game.
    std::string developer() const { return text("Developer"); }

    nlohmann::json values = nlohmann::json::object();
    // Why the file was not used, worth one line of diagnostics; absent when it was read.
    std::optional<std::string> problem;

  private:
    std::string text(const char* key) const;
};

}  // namespace qm
