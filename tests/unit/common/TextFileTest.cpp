#include "common/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "common/UniqueFd.h"
#include "unit/ScratchFolder.h"

namespace qm {
namespace {

using testing::ScratchFolder;

TEST(TextFile, ReadsOnlyRegularFilesOfValidUtf8WithinTheLimit) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / "folder");
    ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);
    std::string limit = std::string(1024, 'x');

    struct Case {
        std::string name;
        std::string path;
        std::optional<std::string> expected;
    } cases[] = {
        {"a script", scratch.write("ok.js", "return 1 + 1 // \u00e9"), "return 1 + 1 // \u00e9"},
        {"an empty file", scratch.write("empty.js", ""), ""},
        {"a file exactly at the limit", scratch.write("full.js", limit), limit},
        {"a file one byte over the limit", scratch.write("over.js", limit + "x"), std::nullopt},
        {"invalid UTF-8", scratch.write("latin1.js", "caf\xe9"), std::nullopt},
        {"a folder", scratch / "folder", std::nullopt},
        // Opening it must not wait for a writer.
        {"a FIFO nobody writes", scratch / "fifo", std::nullopt},
        // A device that never ends must not be read without end.
        {"/dev/zero", "/dev/zero", std::nullopt},
        {"a missing file", scratch / "missing.js", std::nullopt},
        {"an empty path", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextFile::read(c.path, limit.size()), c.expected) << c.name;
    }
}

TEST(TextFile, WhatIsReadIsTheFileThatWasCheckedEvenIfThePathChangesMeanwhile) {
    ScratchFolder scratch;
    std::string path = scratch.write("script.js", "return 'first'");
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    // Removed and replaced between the open and the read: the open file is what counts.
    ::unlink(path.c_str());
    std::filesystem::create_directory(path);
    EXPECT_EQ(TextFile::read(fd.get()), "return 'first'");
    EXPECT_EQ(TextFile::read(path), std::nullopt);
}

TEST(TextFile, AFileThatGrowsPastTheLimitWhileReadIsRefused) {
    // /proc files report a size of 0 and then give more: the read itself must stop at the limit.
    auto status = TextFile::read("/proc/self/status", 16);
    EXPECT_EQ(status, std::nullopt);
    EXPECT_TRUE(TextFile::read("/proc/self/status").has_value());
}

}  // namespace
}  // namespace qm
