#include "common/AtomicFile.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "unit/ScratchFolder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::size_t entries(const std::string& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

TEST(AtomicFile, ReplacesARegularFileWholeAndKeepsItsPermissions) {
    ScratchFolder scratch;
    std::string path = scratch.write("shot.png", "old bytes");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(AtomicFile::write(path, "new", 0600));
    EXPECT_EQ(contents(path), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(scratch.path()), 1u) << "no temporary file is left";

    std::string fresh = scratch / "fresh.png";
    ASSERT_TRUE(AtomicFile::write(fresh, "png", 0644));
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(AtomicFile, FollowsALinkSoTheLinkStays) {
    ScratchFolder scratch;
    std::string target = scratch.write("target.png", "old");
    std::string link = scratch / "latest.png";
    fs::create_symlink(target, link);
    ASSERT_TRUE(AtomicFile::write(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
}

TEST(AtomicFile, AFailedWriteLeavesWhatStoodThere) {
    ScratchFolder scratch;
    std::string parentFile = scratch.write("plain", "a file, not a folder");
    fs::create_directory(scratch / "folder");
    scratch.write("folder/inside.txt", "kept");
    ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);

    struct Case {
        std::string name;
        std::string path;
    } cases[] = {
        {"a folder", scratch / "folder"},
        {"a path whose parent is a file", parentFile + "/shot.png"},
        {"a missing folder", scratch / "missing/shot.png"},
        // Written directly, never renamed over; nobody reads it, so the write fails at once.
        {"a FIFO nobody reads", scratch / "fifo"},
        {"a full device", "/dev/full"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(AtomicFile::write(c.path, "bytes")) << c.name;
    }
    EXPECT_EQ(contents(scratch / "folder/inside.txt"), "kept");
    EXPECT_EQ(contents(parentFile), "a file, not a folder");
    EXPECT_TRUE(fs::is_fifo(scratch / "fifo"));
    EXPECT_EQ(entries(scratch.path()), 3u) << "no temporary file is left";
}

TEST(AtomicFile, ADeviceIsWrittenDirectlyAndStaysADevice) {
    ASSERT_TRUE(AtomicFile::write("/dev/null", "bytes"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace qm
