#include "ui/gtk/FolderBundle.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace qm::gtk {

namespace fs = std::filesystem;

FolderBundle::FolderBundle(std::string resourcePath)
    : resourcePath_(std::move(resourcePath)), info_(nlohmann::json::object()) {
    std::ifstream file(fs::path(resourcePath_) / "info.json");
    if (file) {
        auto parsed = nlohmann::json::parse(file, nullptr, false);
        if (parsed.is_object()) {
            info_ = std::move(parsed);
        }
    }
}

std::string FolderBundle::resourcePathOfExecutable() {
    std::error_code error;
    fs::path executable = fs::canonical("/proc/self/exe", error);
    if (error) {
        return "share/quillmere";
    }
    return (executable.parent_path().parent_path() / "share" / "quillmere").string();
}

std::optional<std::string> FolderBundle::pathForResource(const std::string& name,
                                                         const std::string& extension) const {
    fs::path path = fs::path(resourcePath_) / (extension.empty() ? name : name + "." + extension);
    std::error_code error;
    if (!fs::exists(path, error)) {
        return std::nullopt;
    }
    return path.string();
}

}  // namespace qm::gtk
