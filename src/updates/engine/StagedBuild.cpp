/*
 * Makes, checks, recognizes and deletes the folders an update is staged in. Nothing is kept
 * between calls: the path that `create` returns is what later calls work from. Such folders are
 * known again by their name alone, which `create` builds and isStagingFor matches from the same
 * prefix. `verify` and buildIn look for an application's files in the folder they are given, so
 * for a staged build that is the path from treeIn.
 */
#include "updates/engine/StagedBuild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/ApplicationFolder.h"
#include "common/InformationDictionary.h"
#include "common/SystemError.h"
#include "common/Texts.h"

namespace qm::updates {

namespace fs = std::filesystem;

namespace {

Failure unwritable(const std::string& folder, const std::string& buildText,
                   const std::string& url) {
    return Failure(translatable("can't install build %s because you can't write to %s; "
                                "download it by hand from %s"),
                   {buildText, folder, url});
}

}  // namespace

// For "/opt/quill" this is ".quill.update-". The path must not end in a slash, as filename() would
// then be empty.
std::string StagedBuild::prefixFor(const std::string& applicationFolder) {
    return "." + fs::path(applicationFolder).filename().string() + ".update-";
}

Result<std::string> StagedBuild::create(const std::string& applicationFolder,
                                        const std::string& buildText, const std::string& url) {
    fs::path parent = fs::path(applicationFolder).parent_path();
    std::string staging = (parent / (prefixFor(applicationFolder) + "XXXXXX")).string();
    // mkdtemp writes the real name over the six X's, so `staging` is the folder's path from here
    // on.
    if (::mkdtemp(staging.data()) == nullptr) {
        // These errors mean the user can't write here, so the message points to the download;
        // others, such as a full disk, are told in the system's words.
        if (errno == EACCES || errno == EPERM || errno == EROFS) {
            return unwritable(parent.string(), buildText, url);
        }
        return Failure(translatable("couldn't make a staging folder in %s: %s"),
                       {parent.string(), SystemError::describe(errno, parent.string())});
    }
    if (::mkdir(treeIn(staging).c_str(), 0700) != 0) {
        // Saved first, because the removal can overwrite errno.
        int error = errno;
        remove(staging);
        return Failure(translatable("couldn't make a staging folder in %s: %s"),
                       {parent.string(), SystemError::describe(error, parent.string())});
    }
    // The old tree is removed once it is swapped out, which takes writing inside it.
    if (::faccessat(AT_FDCWD, applicationFolder.c_str(), W_OK, AT_EACCESS) != 0) {
        // The new staging folder goes first, or every refused try would leave one behind.
        remove(staging);
        return unwritable(applicationFolder, buildText, url);
    }
    return staging;
}

Status StagedBuild::verify(const std::string& stagingFolder, const std::string& applicationFolder,
                           const std::string& applicationId, const Version& build) {
    auto info =
        InformationDictionary::load(ApplicationFolder::informationDictionaryIn(stagingFolder));
    if (info.problem) {
        return Failure(translatable("the update archive has no readable %s/%s"),
                       {std::string(ApplicationFolder::resources()),
                        std::string(ApplicationFolder::informationDictionary)});
    }
    if (info.applicationId() != applicationId) {
        return Failure(translatable("the update archive holds another application (%s)"),
                       {info.applicationId()});
    }
    // Compared as parsed versions; text that doesn't parse counts as the wrong build.
    auto unpacked = Version::parse(info.buildVersion());
    if (!unpacked || !(*unpacked == build)) {
        return Failure(translatable("the update archive holds build %s instead of build %s"),
                       {info.buildVersion(), build.text()});
    }
    struct stat program {};
    std::string binary = ApplicationFolder::executableIn(stagingFolder);
    // lstat doesn't follow links, so a link fails here even when it leads to a program.
    if (::lstat(binary.c_str(), &program) != 0 || !S_ISREG(program.st_mode) ||
        (program.st_mode & S_IXUSR) == 0) {
        return Failure(translatable("the update archive's %s is not an executable file"),
                       {std::string(ApplicationFolder::executable())});
    }
    // The mask drops the file type bits: 040755 becomes 0755. If the application folder can't be
    // read, the mode stays as it was and the check still passes.
    struct stat current {};
    if (::stat(applicationFolder.c_str(), &current) == 0) {
        ::chmod(stagingFolder.c_str(), current.st_mode & 07777);
    }
    return ok();
}

void StagedBuild::sweep(const std::string& applicationFolder, const std::string& keep) {
    std::error_code error;
    // Stepped with error codes: a folder that changes while it is read must not throw.
    for (fs::directory_iterator next(fs::path(applicationFolder).parent_path(), error), end;
         !error && next != end; next.increment(error)) {
        const fs::directory_entry& entry = *next;
        // is_directory follows links, so links need their own test. An empty `keep` matches no
        // entry and spares nothing. No lock is taken here, so the caller must know that no install
        // is using these folders.
        if (isStagingFor(entry.path().string(), applicationFolder) && entry.path() != keep &&
            entry.is_directory(error) && !entry.is_symlink(error)) {
            remove(entry.path().string());
        }
    }
}

std::string StagedBuild::treeIn(const std::string& stagingFolder) {
    return (fs::path(stagingFolder) / "tree").string();
}

// Any permission for group or others fails this, even reading: 0700 passes, 0755 doesn't.
bool StagedBuild::isPrivate(const std::string& stagingFolder) {
    struct stat folder {};
    return !stagingFolder.empty() && ::lstat(stagingFolder.c_str(), &folder) == 0 &&
           S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() && (folder.st_mode & 077) == 0;
}

// Compares text only and never looks at the disk, so the folder need not exist. For "/opt/quill"
// the prefix has 14 characters, so a name must have exactly 20, six of them from mkdtemp.
bool StagedBuild::isStagingFor(const std::string& folder, const std::string& applicationFolder) {
    fs::path path(folder);
    std::string name = path.filename().string();
    std::string prefix = prefixFor(applicationFolder);
    return path.parent_path() == fs::path(applicationFolder).parent_path() &&
           name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// A missing and an unreadable file both give an empty string, which callers see as a build that
// doesn't match.
std::string StagedBuild::buildIn(const std::string& folder) {
    auto info = InformationDictionary::load(ApplicationFolder::informationDictionaryIn(folder));
    return info.problem ? std::string() : info.buildVersion();
}

// Errors are dropped, and a folder that is already gone is not one, so calling this twice does no
// harm.
void StagedBuild::remove(const std::string& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
}

}  // namespace qm::updates
