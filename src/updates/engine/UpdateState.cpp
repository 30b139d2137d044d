/*
 * Turns the update state into JSON and back. Reading is lenient: an entry that is absent or of the
 * wrong type falls back to its default, and the others still load. Writing builds the whole
 * document afresh from the struct, so a key that loading doesn't know is lost at the next save. A
 * change to one entry therefore goes through the locked load, change and save in update, since
 * saving an older copy would put its other entries back too.
 */
#include "updates/engine/UpdateState.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include <nlohmann/json.hpp>

#include "common/AtomicFile.h"
#include "common/JsonText.h"
#include "common/TextFile.h"
#include "updates/engine/Version.h"

namespace qm::updates {

namespace {

std::string stringIn(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A fraction such as 1.5 counts as absent and gives 0, which the callers' fields already use for
// "not yet".
std::int64_t timeIn(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

}  // namespace

std::string UpdateState::pathIn(const std::string& stateFolder) {
    return (std::filesystem::path(stateFolder) / "update-state.json").string();
}

UpdateState UpdateState::load(const std::string& path) {
    UpdateState state;
    auto text = TextFile::read(path, maxBytes);
    // Text that doesn't parse becomes JSON null, so it leaves by the same exit as a document that
    // is an array or a number.
    auto document = text ? JsonText::parse(*text).value_or(nlohmann::json()) : nlohmann::json();
    if (!document.is_object()) {
        return state;
    }
    state.lastCheck = timeIn(document, "lastCheck");
    // The parser stores whole numbers from 0 up as unsigned, so a negative serial is ignored here
    // instead of wrapping round to a huge one.
    if (auto found = document.find("highestSerial");
        found != document.end() && found->is_number_unsigned()) {
        state.highestSerial = found->get<std::uint64_t>();
    }
    state.skippedBuild = stringIn(document, "skippedBuild");
    if (auto found = document.find("pendingInstall");
        found != document.end() && found->is_object()) {
        PendingInstall pending{stringIn(*found, "build"), stringIn(*found, "previousBuild"),
                               stringIn(*found, "staging"), timeIn(*found, "startedAt"),
                               timeIn(*found, "launchedAt")};
        // A pending install that names no build can't be matched to anything, so it is dropped.
        if (!pending.build.empty()) {
            state.pending = pending;
        }
    }
    if (auto found = document.find("lastInstall"); found != document.end() && found->is_object()) {
        state.lastInstall = InstallOutcome{stringIn(*found, "build"), stringIn(*found, "result"),
                                           timeIn(*found, "at")};
    }
    if (auto found = document.find("badBuilds"); found != document.end() && found->is_array()) {
        for (const nlohmann::json& build : *found) {
            if (build.is_string()) {
                // Going through markBad applies its rules to the file too: empty and repeated
                // builds vanish, and of 70 distinct ones the last 64 stay.
                state.markBad(build.get<std::string>());
            }
        }
    }
    return state;
}

Status UpdateState::save(const std::string& path) const {
    if (auto made = AtomicFile::makeFolders(std::filesystem::path(path).parent_path().string());
        !made) {
        return made;
    }
    nlohmann::json document = {{"lastCheck", lastCheck},
                               {"highestSerial", highestSerial},
                               {"skippedBuild", skippedBuild},
                               {"badBuilds", badBuilds}};
    if (pending) {
        document["pendingInstall"] = {{"build", pending->build},
                                      {"previousBuild", pending->previousBuild},
                                      {"staging", pending->staging},
                                      {"startedAt", pending->startedAt},
                                      {"launchedAt", pending->launchedAt}};
    }
    if (lastInstall) {
        document["lastInstall"] = {{"build", lastInstall->build},
                                   {"result", lastInstall->result},
                                   {"at", lastInstall->at}};
    }
    // With the replace handler, bytes that aren't valid UTF-8 become U+FFFD; the default handler
    // would throw.
    return AtomicFile::write(
        path, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

Status UpdateState::update(const std::string& path,
                           const std::function<void(UpdateState&)>& change) {
    // One lock serves every path. It isn't recursive, so change must not call update itself.
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> lock(oneAtATime);
    UpdateState state = load(path);
    change(state);
    return state.save(path);
}

bool UpdateState::isBad(const std::string& build) const {
    // Compared as the engine orders builds: with "2" bad, a feed's "2.0" or "02" is that build.
    auto version = Version::parse(build);
    return std::any_of(badBuilds.begin(), badBuilds.end(), [&](const std::string& bad) {
        // Equal text matches first, so a build that doesn't parse as a version can still be found.
        if (bad == build) {
            return true;
        }
        auto badVersion = Version::parse(bad);
        return version && badVersion && *version == *badVersion;
    });
}

void UpdateState::markBad(const std::string& build) {
    if (build.empty() || isBad(build)) {
        return;
    }
    badBuilds.push_back(build);
    // Each call adds at most one build, so removing one restores the limit.
    if (badBuilds.size() > maxBadBuilds) {
        badBuilds.erase(badBuilds.begin());
    }
}

}  // namespace qm::updates
