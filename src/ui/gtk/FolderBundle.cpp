/*
 * Locates the resource folder from the running executable, loads the information dictionary and
 * the game listing once at construction, and checks the disk anew on each resource lookup.
 */
#include "ui/gtk/FolderBundle.h"

#include <glib.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "common/ApplicationFolder.h"
#include "common/Diagnostics.h"

namespace qm::gtk {

namespace fs = std::filesystem;

// Both loads read the member resourcePath_, as the parameter has been moved from; the member must
// therefore stay declared ahead of them.
FolderBundle::FolderBundle(std::string resourcePath)
    : resourcePath_(std::move(resourcePath)),
      info_(InformationDictionary::load(
          (fs::path(resourcePath_) / ApplicationFolder::informationDictionary).string())),
      listing_(GameListing::load((fs::path(resourcePath_) / ApplicationFolder::listing).string())) {
    for (const auto* problem : {&info_.problem, &listing_.problem}) {
        if (*problem) {
            Diagnostics::print("ignoring " + **problem);
        }
    }
}

std::string FolderBundle::resourcePathOfExecutable() {
    std::error_code error;
    fs::path executable = fs::canonical("/proc/self/exe", error);
    if (error) {
        return std::string(ApplicationFolder::resources());
    }
    return ApplicationFolder::resourcesIn(ApplicationFolder::ofExecutable(executable.string()));
}

std::optional<std::string> FolderBundle::pathForResource(const std::string& name,
                                                         const std::string& extension) const {
    // "index" with "html" gives "index.html"; an empty extension adds no dot. stat follows
    // symbolic links, and a folder counts as found too.
    fs::path path = fs::path(resourcePath_) / (extension.empty() ? name : name + "." + extension);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return path.string();
}

}  // namespace qm::gtk
