#include "support/ExchangeRefusal.h"

#include "support/DiskFault.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qm::updates::test {
namespace {

// Negative: exchanges pass. The engine's worker thread renames while the test thread waits.
std::atomic<int> allowedExchanges{-1};

}  // namespace

ExchangeRefusal::ExchangeRefusal(int allowed) {
    allowedExchanges = allowed;
}

ExchangeRefusal::~ExchangeRefusal() {
    allowedExchanges = -1;
}

}  // namespace qm::updates::test

// Defined in the test program, this takes the place of the C library's for the engine linked
// into it: the engine's own code is what runs, only the file system's answer is made up.
extern "C" int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                         unsigned int flags) noexcept {
    using qm::updates::test::allowedExchanges;
    if ((flags & RENAME_EXCHANGE) != 0) {
        int allowed = allowedExchanges.load();
        while (allowed > 0 && !allowedExchanges.compare_exchange_weak(allowed, allowed - 1)) {
        }
        if (allowed == 0) {
            errno = EINVAL;
            return -1;
        }
        using qm::updates::test::DiskFault;
        if (int error = DiskFault::failure(DiskFault::Call::Exchange, oldPath, newPath);
            error != 0) {
            errno = error;
            return -1;
        }
    } else if (int error = qm::updates::test::DiskFault::failure(
                   qm::updates::test::DiskFault::Call::Rename, oldPath, newPath);
               error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(
        ::syscall(SYS_renameat2, oldFolder, oldPath, newFolder, newPath, flags));
}
