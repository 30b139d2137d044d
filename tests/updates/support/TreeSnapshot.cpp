/*
 * Turns folder contents into maps that tests can compare directly. Keys are relative paths, so
 * trees in different places can be equal.
 */
#include "support/TreeSnapshot.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm::updates::test {

namespace fs = std::filesystem;

std::map<std::string, std::string> snapshotTree(const std::string& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::ostringstream description;
        // The mode includes the file type bits, so a regular file with 0644 starts with "100644 ".
        description << std::oct << info.st_mode << " ";
        if (S_ISLNK(info.st_mode)) {
            description << "-> " << fs::read_symlink(entry.path()).string();
        } else if (S_ISREG(info.st_mode)) {
            std::ifstream file(entry.path(), std::ios::binary);
            // An empty file adds nothing and sets the stream's failbit, but str() still returns
            // the mode.
            description << file.rdbuf();
        }
        entries[entry.path().lexically_relative(root).string()] = description.str();
    }
    return entries;
}

std::map<std::string, bool> namesIn(const std::string& folder) {
    std::map<std::string, bool> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names[entry.path().filename().string()] = true;
    }
    return names;
}

}  // namespace qm::updates::test
