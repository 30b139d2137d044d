#include "updates/engine/UpdateState.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "common/AtomicFile.h"
#include "common/JsonText.h"
#include "common/TextFile.h"

namespace qm::updates {

std::string UpdateState::pathIn(const std::string& stateFolder) {
    return (std::filesystem::path(stateFolder) / "update-state.json").string();
}

UpdateState UpdateState::load(const std::string& path) {
    UpdateState state;
    auto text = TextFile::read(path, maxBytes);
    auto document = text ? JsonText::parse(*text).value_or(nlohmann::json()) : nlohmann::json();
    if (!document.is_object()) {
        return state;
    }
    if (auto found = document.find("lastCheck");
        found != document.end() && found->is_number_integer()) {
        state.lastCheck = found->get<std::int64_t>();
    }
    if (auto found = document.find("highestSerial");
        found != document.end() && found->is_number_unsigned()) {
        state.highestSerial = found->get<std::uint64_t>();
    }
    if (auto found = document.find("skippedBuild"); found != document.end() && found->is_string()) {
        state.skippedBuild = found->get<std::string>();
    }
    return state;
}

Status UpdateState::save(const std::string& path) const {
    if (auto made = AtomicFile::makeFolders(std::filesystem::path(path).parent_path().string());
        !made) {
        return made;
    }
    nlohmann::json document = {
        {"lastCheck", lastCheck}, {"highestSerial", highestSerial}, {"skippedBuild", skippedBuild}};
    return AtomicFile::write(
        path, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

}  // namespace qm::updates
