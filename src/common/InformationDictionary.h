#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm {

// The game's window ("Window"): the page's size, and what the player may do with the window.
// Each field holds the default when the entry is missing or is no value the build would let
// through.
struct GameWindow {
    int width = 1024;
    int height = 768;
    bool resizable = false;
    // The smallest page a resizable window keeps; the page's size when not resizable.
    int minimumWidth = 1024;
    int minimumHeight = 768;
    bool fullScreen = false;
};

// The engine features the game's page asks for ("Engine").
struct EngineFeatures {
    // Shared memory between the page and its workers, with the isolation it needs.
    bool threads = false;
    // navigator.storage and the origin-private file system.
    bool storage = false;
};

// The application folder's info.json: its id, name, versions and update feed. A damaged file
// must not keep the game from starting, so whatever stands there gives an object, and the
// entries a program looks for are simply missing when the file can't be used.
struct InformationDictionary {
    // A handful of short entries; a larger file is not one this program shipped.
    static constexpr std::size_t maxBytes = 1024 * 1024;

    static InformationDictionary load(const std::string& path);

    // The name people read when the dictionary has none.
    static constexpr std::string_view defaultName = "Quillmere";

    // Each entry read by name; the keys are spelled nowhere else. An entry that is missing or
    // is something else than text (a number, say) reads as empty.
    // The desktop's id of the application: its entry's, its icon's and its windows'.
    std::string applicationId() const { return text("ApplicationId"); }
    // The name people read ("Name"), or the default one.
    std::string name() const;
    // The version people read ("0.1.0") and the build the updater compares ("1").
    std::string displayVersion() const { return text("DisplayVersion"); }
    std::string buildVersion() const { return text("BuildVersion"); }
    // "software", "hardware", or anything else to leave it to the display.
    std::string rendering() const { return text("Rendering"); }
    // The signed update feed: its https address and the base64 of its Ed25519 public key.
    std::string updateFeedURL() const { return text("UpdateFeedURL"); }
    std::string updatePublicKey() const { return text("UpdatePublicKey"); }
    // "Window" and "Engine".
    GameWindow window() const;
    EngineFeatures engine() const;
    // The origins beyond its own files that the page may connect to and load from
    // ("https://api.example.com"): the texts of the "Origins" list, none when it is missing.
    std::vector<std::string> origins() const;

    nlohmann::json values = nlohmann::json::object();
    // Why the file was not used ("<path>: not a JSON object"), worth one line to whoever reads
    // diagnostics; absent when it was read.
    std::optional<std::string> problem;

  private:
    // An entry that is text; empty when it is missing or is something else.
    std::string text(const char* key) const;
};

}  // namespace qm
