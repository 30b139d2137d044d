#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/Result.h"

namespace qm::updates {

// Unpacks a build archive (tar, gzip- or xz-compressed) into an empty staging folder. Only
// regular files, folders and relative symbolic links that stay inside are allowed: an archive
// holding an absolute path, a "..", a link leading out, a hard link, a device or anything
// else is refused whole, before a single byte is written.
class ArchiveExtractor {
  public:
    static Status extract(const std::string& archivePath, const std::string& stagingFolder);

    // The entry's name with "." parts and a leading "./" dropped; absent when it is absolute,
    // climbs with "..", or is empty. "" stands for the archive's top folder itself.
    static std::optional<std::string> relativeName(std::string_view name);
    // Whether a symbolic link named linkName pointing at target resolves inside the top folder:
    // relative, with ".." parts only at its start and never above the top.
    static bool linkStaysInside(const std::string& linkName, std::string_view target);

  private:
    static Status inspect(const std::string& archivePath);
    static Status unpack(const std::string& archivePath, const std::string& stagingFolder);
    static Status unpackHere(const std::string& archivePath, const std::string& stagingFolder);
};

}  // namespace qm::updates
