#include "updates/engine/StagedBuild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace qm::updates {

namespace fs = std::filesystem;

namespace {

Failure unwritable(const std::string& folder, const std::string& buildText,
                   const std::string& url) {
    return {"can't install build " + buildText + " because you can't write to " + folder +
            "; download it by hand from " + url};
}

}  // namespace

std::string StagedBuild::prefixFor(const std::string& applicationFolder) {
    return "." + fs::path(applicationFolder).filename().string() + ".update-";
}

Result<std::string> StagedBuild::create(const std::string& applicationFolder,
                                        const std::string& buildText, const std::string& url) {
    fs::path parent = fs::path(applicationFolder).parent_path();
    std::string staging = (parent / (prefixFor(applicationFolder) + "XXXXXX")).string();
    if (::mkdtemp(staging.data()) == nullptr) {
        if (errno == EACCES || errno == EPERM || errno == EROFS) {
            return unwritable(parent.string(), buildText, url);
        }
        return Failure{"couldn't make a staging folder in " + parent.string() + ": " +
                       std::strerror(errno)};
    }
    // The old tree is removed once it is swapped out, which takes writing inside it.
    if (::faccessat(AT_FDCWD, applicationFolder.c_str(), W_OK, AT_EACCESS) != 0) {
        remove(staging);
        return unwritable(applicationFolder, buildText, url);
    }
    return staging;
}

Status StagedBuild::verify(const std::string& stagingFolder, const std::string& applicationFolder,
                           const std::string& applicationId, const Version& build) {
    fs::path root(stagingFolder);
    std::ifstream file(root / "share" / "quillmere" / "info.json");
    auto info = nlohmann::json::parse(file, nullptr, false);
    auto text = [&info](const char* key) {
        auto found = info.is_object() ? info.find(key) : info.end();
        return found != info.end() && found->is_string() ? found->get<std::string>() : "";
    };
    if (!file || !info.is_object()) {
        return Failure{"the update archive has no readable share/quillmere/info.json"};
    }
    if (text("ApplicationId") != applicationId) {
        return Failure{"the update archive holds another application (" + text("ApplicationId") +
                       ")"};
    }
    auto unpacked = Version::parse(text("BuildVersion"));
    if (!unpacked || !(*unpacked == build)) {
        return Failure{"the update archive holds build " + text("BuildVersion") +
                       " instead of build " + build.text()};
    }
    struct stat program {};
    std::string binary = (root / "bin" / "quillmere").string();
    if (::lstat(binary.c_str(), &program) != 0 || !S_ISREG(program.st_mode) ||
        (program.st_mode & S_IXUSR) == 0) {
        return Failure{"the update archive's bin/quillmere is not an executable file"};
    }
    struct stat current {};
    if (::stat(applicationFolder.c_str(), &current) == 0) {
        ::chmod(stagingFolder.c_str(), current.st_mode & 07777);
    }
    return ok();
}

void StagedBuild::sweep(const std::string& applicationFolder) {
    std::error_code error;
    std::string prefix = prefixFor(applicationFolder);
    for (const auto& entry :
         fs::directory_iterator(fs::path(applicationFolder).parent_path(), error)) {
        std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            entry.is_directory(error) && !entry.is_symlink(error)) {
            remove(entry.path().string());
        }
    }
}

void StagedBuild::remove(const std::string& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
}

}  // namespace qm::updates
