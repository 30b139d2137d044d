#pragma once

#include <string>
#include <vector>

namespace qm::updates::test {

// Builds a gzip-compressed tar entry by entry, including entries no honest build has.
class TestArchive {
  public:
    TestArchive& file(const std::string& name, const std::string& content, int mode = 0644);
    TestArchive& folder(const std::string& name);
    TestArchive& symlink(const std::string& name, const std::string& target);
    TestArchive& hardlink(const std::string& name, const std::string& target);
    TestArchive& device(const std::string& name);
    TestArchive& fifo(const std::string& name);

    // A build 2 of the test application: bin/quillmere, info.json, web/index.html.
    static TestArchive build(const std::string& buildVersion,
                             const std::string& applicationId = "app.quillmere.Test");

    // The archive's bytes.
    std::string bytes() const;

  private:
    enum class Kind { File, Folder, Symlink, Hardlink, Device, Fifo };
    struct Entry {
        Kind kind;
        std::string name;
        std::string content;  // or the link's target
        int mode;
    };
    std::vector<Entry> entries_;
};

}  // namespace qm::updates::test
