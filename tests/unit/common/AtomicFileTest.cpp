#include "common/AtomicFile.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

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
    // The existing file's 0640 wins over the 0600 passed here; the mode argument takes effect for
    // a file that did not exist, as fresh.png shows below.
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
    // A rename onto the link's own name would leave a regular file there, so the link is checked
    // as well as the bytes behind it.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new");
}

TEST(AtomicFile, NewFilesFollowTheUmaskAndReplacedOnesLoseSpecialBits) {
    ScratchFolder scratch;
    // The umask belongs to the whole process. It is put back before the first ASSERT, because a
    // failed ASSERT returns at once and would leave 027 in force for later tests.
    mode_t mask = ::umask(027);
    std::string fresh = scratch / "fresh.png";
    Status written = AtomicFile::write(fresh, "png", 0666);
    ::umask(mask);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    // 0666 & ~027 is 0640.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    std::string special = scratch.write("special", "old");
    ::chmod(special.c_str(), 07755);
    ASSERT_TRUE(AtomicFile::write(special, "new", 0600));
    ASSERT_EQ(::stat(special.c_str(), &info), 0);
    // 07755 loses its setuid, setgid and sticky bits (07000) and keeps 0755; the 0600 argument
    // again plays no part.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST(AtomicFile, InASharedStickyFolderOnlyTheKernelsLinksAreFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making another user's link needs root";
    }
    ScratchFolder scratch;
    std::string shared = scratch / "tmp";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    std::string mine = scratch.write("mine.png", "mine");
    // (owner of the link, owner of the folder, whether it is followed)
    struct Case {
        uid_t link;
        uid_t folder;
        bool followed;
    } cases[] = {
        {4242, 0, false},    // another user's link in /tmp
        {0, 0, true},        // the follower's own
        {4242, 4242, true},  // the folder owner's
    };
    for (const Case& c : cases) {
        std::string link = shared + "/shot.png";
        fs::remove(link);
        fs::create_symlink(mine, link);
        // lchown changes the link itself; chown would follow it and give mine.png away instead.
        ASSERT_EQ(::lchown(link.c_str(), c.link, c.link), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folder, c.folder), 0);
        std::ofstream(mine, std::ios::binary | std::ios::trunc) << "mine";
        EXPECT_EQ(static_cast<bool>(AtomicFile::write(link, "new")), c.followed) << c.link;
        EXPECT_EQ(contents(mine), c.followed ? "new" : "mine") << c.link;
        EXPECT_TRUE(fs::is_symlink(link));
    }
    // Outside a sticky folder anyone's link is followed, as the kernel does.
    ::chmod(shared.c_str(), 0777);
    EXPECT_TRUE(AtomicFile::write(shared + "/shot.png", "again"));
    EXPECT_EQ(contents(mine), "again");
}

// Runs `work` in a child process as the unprivileged user `uid` (as setpriv --reuid --regid
// --clear-groups would), where the kernel's permission checks hold; gives its exit status, or
// -1 when it could not become that user.
template <typename Work>
int asUser(uid_t uid, Work work) {
    pid_t child = ::fork();
    if (child == 0) {
        bool became = ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
                      ::setresuid(uid, uid, uid) == 0;
        ::_exit(became ? work() : 100);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 100) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Links and folders that another user sets up in a shared folder like /tmp, for the player
// (an unprivileged user) to save a snapshot through.
struct TwoUsers : ::testing::Test {
    static constexpr uid_t player = 4243;
    static constexpr uid_t other = 4242;
    ScratchFolder scratch;
    std::string shared = scratch / "tmp";
    std::string others = scratch / "other";  // the other user's folder, open to everyone
    std::string players = scratch / "player";

    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "acting as two users needs root";
        }
        ::chmod(scratch.path().c_str(), 0755);
        for (const auto& [folder, owner, mode] : {std::tuple{shared, uid_t{0}, 01777},
                                                  {others, other, 0777},
                                                  {players, player, 0755}}) {
            fs::create_directory(folder);
            ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0);
            ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(mode)), 0);
        }
    }
    std::string file(const std::string& path, const std::string& bytes, uid_t owner) {
        std::ofstream(path, std::ios::binary) << bytes;
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        return path;
    }
    void link(const std::string& target, const std::string& path, uid_t owner) {
        fs::create_symlink(target, path);
        EXPECT_EQ(::lchown(path.c_str(), owner, owner), 0);
    }
    enum Outcome { Written = 0, Failed = 1, Refused = 2 };
    // The player's write: written, refused for a link, or failed otherwise.
    int write(const std::string& path) {
        return asUser(player, [&] {
            bool refused = false;
            if (AtomicFile::write(path, "new", 0666, &refused)) {
                return Written;
            }
            return refused ? Refused : Failed;
        });
    }
};

TEST_F(TwoUsers, NoLinkOfAnotherUsersOnTheWayChoosesTheFile) {
    std::string target = file(others + "/target.png", "the other user's", other);
    // The player's own link, then the other user's: the kernel follows neither the second
    // link nor, here, a linked folder of the other user's.
    link(shared + "/hop", shared + "/shot.png", player);
    link(target, shared + "/hop", other);
    link(others, shared + "/linked", other);
    for (const std::string& path : {shared + "/shot.png", shared + "/linked/shot.png"}) {
        EXPECT_EQ(write(path), Refused) << path;
    }
    EXPECT_EQ(contents(target), "the other user's");
    EXPECT_EQ(entries(others), 1u);
    // The player's own linked folder, and a link of the folder owner's, are followed.
    link(players, shared + "/mine", player);
    EXPECT_EQ(write(shared + "/mine/shot.png"), Written);
    EXPECT_EQ(contents(players + "/shot.png"), "new");
}

TEST_F(TwoUsers, NoRaceLetsAnotherUserSwapTheFile) {
    // The other user swaps the path between a plain file and a link to the player's own file,
    // as fast as it can, while the player saves again and again.
    std::string precious = file(players + "/precious.png", "the player's own", player);
    file(shared + "/shot.png", "plain", other);
    link(precious, shared + "/swap", other);
    pid_t swapper = ::fork();
    if (swapper == 0) {
        for (;;) {
            ::renameat2(AT_FDCWD, (shared + "/shot.png").c_str(), AT_FDCWD,
                        (shared + "/swap").c_str(), RENAME_EXCHANGE);
        }
    }
    int saves = asUser(player, [&] {
        for (int i = 0; i < 2000; ++i) {
            // Refused or written, whichever the race gives: the victim's file is what is checked.
            (void)AtomicFile::write(shared + "/shot.png", "new", 0666);
        }
        return 0;
    });
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(contents(precious), "the player's own");
    EXPECT_EQ(entries(players), 1u);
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
    // plain, folder and fifo make three; inside.txt is not a direct child, and the missing folder
    // must not have been created.
    EXPECT_EQ(entries(scratch.path()), 3u) << "no temporary file is left";
}

TEST(AtomicFile, ADeviceIsWrittenDirectlyAndStaysADevice) {
    // Renaming a temporary file over /dev/null could succeed for root and leave a regular file in
    // its place, which the check below would show.
    ASSERT_TRUE(AtomicFile::write("/dev/null", "bytes"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace qm
