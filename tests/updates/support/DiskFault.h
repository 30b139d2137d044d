#pragma once

#include <string>

namespace qm::updates::test {

// Makes this test program's write, fsync or rename fail as on a full or failing disk: after
// `allowed` more calls on a path that contains `pathPart`, every such call fails with `error`
// (ENOSPC, EIO). For write and fsync the path is the open file's; for rename either name.
// Other calls are untouched. Ends with the scope.
class DiskFault {
  public:
    enum class Call { Write, Fsync, Rename, Exchange };

    DiskFault(Call call, std::string pathPart, int error, int allowed = 0);
    ~DiskFault();
    DiskFault(const DiskFault&) = delete;
    DiskFault& operator=(const DiskFault&) = delete;

    // The errno the call on these paths fails with, or 0 when it goes through. The stand-ins
    // ask it; the second path is for the renames.
    static int failure(Call call, const char* path, const char* otherPath = nullptr);
    static int failureOnFd(Call call, int fd);
};

}  // namespace qm::updates::test
