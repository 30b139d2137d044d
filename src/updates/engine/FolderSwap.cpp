#include "updates/engine/FolderSwap.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm::updates {

namespace {

Failure swapFailure(const std::string& applicationFolder, int error) {
    return {"couldn't put the new build in place of " + applicationFolder + ": " +
            std::strerror(error)};
}

}  // namespace

Result<std::string> FolderSwap::exchange(const std::string& stagingFolder,
                                         const std::string& applicationFolder) {
    if (::renameat2(AT_FDCWD, stagingFolder.c_str(), AT_FDCWD, applicationFolder.c_str(),
                    RENAME_EXCHANGE) == 0) {
        return stagingFolder;
    }
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        return renameTwice(stagingFolder, applicationFolder);
    }
    return swapFailure(applicationFolder, errno);
}

Result<std::string> FolderSwap::renameTwice(const std::string& stagingFolder,
                                            const std::string& applicationFolder) {
    // An empty folder of the staging kind, which a rename of a folder may replace; a leftover
    // is swept like any other.
    std::string aside = stagingFolder.substr(0, stagingFolder.size() - 6) + "XXXXXX";
    if (::mkdtemp(aside.data()) == nullptr) {
        return swapFailure(applicationFolder, errno);
    }
    if (::rename(applicationFolder.c_str(), aside.c_str()) != 0) {
        int error = errno;
        ::rmdir(aside.c_str());
        return swapFailure(applicationFolder, error);
    }
    if (::rename(stagingFolder.c_str(), applicationFolder.c_str()) != 0) {
        int error = errno;
        if (::rename(aside.c_str(), applicationFolder.c_str()) != 0) {
            return Failure{"couldn't put the new build in place of " + applicationFolder + " (" +
                           std::strerror(error) + "), nor the old one back; it is now at " + aside};
        }
        return swapFailure(applicationFolder, error);
    }
    return aside;
}

}  // namespace qm::updates
