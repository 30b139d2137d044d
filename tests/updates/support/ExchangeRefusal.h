#pragma once

namespace qm::updates::test {

// Makes this test program's renameat2 behave as on a file system without RENAME_EXCHANGE
// (some network and FUSE file systems): after `allowed` more exchanges, every one fails with
// EINVAL, as the kernel answers there. Other renames are untouched. Ends with the scope.
class ExchangeRefusal {
  public:
    explicit ExchangeRefusal(int allowed = 0);
    ~ExchangeRefusal();
    ExchangeRefusal(const ExchangeRefusal&) = delete;
    ExchangeRefusal& operator=(const ExchangeRefusal&) = delete;
};

}  // namespace qm::updates::test
