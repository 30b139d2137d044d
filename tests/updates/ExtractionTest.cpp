// Crafted archives, signed and hashed correctly, so only the unpacking can stop them.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <filesystem>
#include <fstream>

#include "common/UniqueFd.h"
#include "support/EngineRig.h"
#include "support/TestArchive.h"
#include "support/TreeSnapshot.h"
#include "updates/engine/ArchiveExtractor.h"
#include "updates/engine/InstallLock.h"

namespace qm::updates::test {
namespace {

namespace fs = std::filesystem;

// The install tests on this fixture offer build 2, let the scripted user choose to install it, run
// one cycle, and judge the result by the list of events and by what is left on disk.
class Extraction : public EngineRig {};

// Each row spoils a good build 2 archive in one way, and `reason` is the part of the last event
// that must name it. For example, the link `share/loop` starts inside `share`, so
// `quillmere/../../..` goes down one folder and then up three, ending one above the top.
TEST_F(Extraction, ArchivesWithAnythingButFilesFoldersAndInsideLinksAreRefusedWhole) {
    // The process id keeps two runs on one machine from seeing each other's file.
    std::string outside = "/tmp/quillmere-outside-" + std::to_string(::getpid());
    struct Case {
        const char* name;
        // May add one entry to the good archive or replace the archive altogether.
        std::function<void(TestArchive&)> add;
        const char* reason;
        std::string bytes = {};  // instead of the archive, when given
    } cases[] = {
        {"..", [](TestArchive& a) { a.file("../escaped", "x"); }, "climbs out"},
        {".. inside a path", [](TestArchive& a) { a.file("share/../../escaped", "x"); },
         "climbs out"},
        {"absolute path", [&](TestArchive& a) { a.file(outside, "x"); }, "absolute path"},
        {"link leading out",
         [](TestArchive& a) { a.symlink("share/quillmere/web/up", "../../../../escaped"); },
         "link leading out"},
        {"link climbing after a name",
         [](TestArchive& a) { a.symlink("share/loop", "quillmere/../../.."); }, "link leading out"},
        {"absolute link", [](TestArchive& a) { a.symlink("share/passwd", "/etc/passwd"); },
         "link leading out"},
        {"hard link", [](TestArchive& a) { a.hardlink("bin/again", "bin/quillmere"); },
         "hard link"},
        {"device", [](TestArchive& a) { a.device("share/null"); }, "not a regular file"},
        {"fifo", [](TestArchive& a) { a.fifo("share/pipe"); }, "not a regular file"},
        {"another application",
         [](TestArchive& a) { a = TestArchive::build("2", "app.example.Other"); },
         "another application"},
        {"another build", [](TestArchive& a) { a = TestArchive::build("3", applicationId); },
         "build 3 instead of build 2"},
        {"a program that can't run",
         [](TestArchive& a) { a.file("bin/quillmere", "#!/bin/sh\n", 0644); },
         "not an executable file"},
        {"no info.json", [](TestArchive& a) { a = TestArchive().file("bin/quillmere", "", 0755); },
         "no readable share/quillmere/info.json"},
        {"not an archive", [](TestArchive&) {}, "update archive", "this is not a tar file"},
        // libarchive gives no error text for this one.
        {"a damaged gzip header", [](TestArchive&) {}, "update archive",
         std::string("\037\213\010\000\000\000\367+5\366;\000\001\000\377\027\020\323\377p", 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets the rig up once per test, not per row, so each row rebuilds it by
        // hand. This has to come before the offer and the snapshot, which belong to the new rig.
        TearDown();
        SetUp();
        // The good entries come first, so a single pass would already have written them.
        TestArchive archive = TestArchive::build("2", applicationId);
        c.add(archive);
        std::string bytes = c.bytes.empty() ? archive.bytes() : c.bytes;
        offer("2", bytes);
        user_->choice = UpdateChoice::Install;
        auto before = snapshotTree(app_);

        auto events = runCycle();
        // An assertion that ends the test, since the lines below index up to the third event.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[1], "downloaded 2");
        EXPECT_NE(events[2].find(c.reason), std::string::npos) << events[2];
        EXPECT_EQ(snapshotTree(app_), before);
        // The whole listing is compared, so an unpacking folder left beside the application fails
        // the row just as an escaped file would.
        EXPECT_EQ(namesIn(root_),
                  (std::map<std::string, bool>{{"app", true}, {"cache", true}, {"state", true}}));
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists("/tmp/escaped"));
    }
}

// A link's target counts from the folder that holds it: `a/b/link` is two folders deep, so
// `../../c` still lands at the top and a third `..` leaves it. `x/../y` is refused although it
// reads as staying inside, because `x` may itself be a link and `..` would then climb from
// wherever that leads.
TEST(ArchiveNames, LinksMayClimbOnlyBeforeTheirFirstNameAndNeverAboveTheTop) {
    struct Case {
        const char* link;
        const char* target;
        bool inside;
    } cases[] = {
        {"a/b/link", "../c", true},
        {"a/b/link", "../../c", true},
        {"a/b/link", "../../../c", false},
        {"link", "./x/./y", true},
        {"link", "..", false},
        {"a/link", "x/../y", false},
        {"a/link", "", false},
        {"a/link", "/a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArchiveExtractor::linkStaysInside(c.link, c.target), c.inside)
            << c.link << " -> " << c.target;
    }
    EXPECT_EQ(ArchiveExtractor::relativeName("./bin//quillmere"), "bin/quillmere");
    // The top folder itself is a valid, empty name, unlike the refused name below, which gives no
    // value at all.
    EXPECT_EQ(ArchiveExtractor::relativeName("./"), "");
    EXPECT_FALSE(ArchiveExtractor::relativeName("a/../b"));
}

TEST_F(Extraction, AnotherInstanceInstallingMakesThisOneStop) {
    offer("2", TestArchive::build("2", applicationId).bytes());
    user_->choice = UpdateChoice::Install;
    // Has to stay in scope until the cycle ends, so that the engine finds the lock taken.
    auto held = InstallLock::acquire(state_);
    ASSERT_TRUE(held);
    auto events = runCycle();
    // One event fewer than a refused archive gives: the cycle ends without reporting a download.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[1].find("another running copy"), std::string::npos) << events[1];
}

// Takes away the right to write in a folder; root ignores permissions, so for root the folder
// is made immutable instead. Gives false when neither can be done here.
bool setWritable(const std::string& folder, bool writable) {
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_write,
                        writable ? fs::perm_options::add : fs::perm_options::remove);
        return true;
    }
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int flags = 0;
    if (!fd || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) {
        return false;
    }
    // The flags read above are carried over, so only the immutable bit changes.
    flags = writable ? flags & ~FS_IMMUTABLE_FL : flags | FS_IMMUTABLE_FL;
    // Even root can be refused here, as in a container without the capability for it, and the
    // caller then skips its test.
    return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

TEST_F(Extraction, AFolderTheUserCannotWriteSaysWhereToDownloadByHand) {
    std::string archive = TestArchive::build("2", applicationId).bytes();
    // Served and published in separate steps because the test needs the address to look for in the
    // error.
    std::string url = serve(archive);
    publish(payload({item("2", url, archive)}));
    user_->choice = UpdateChoice::Install;
    if (!setWritable(root_, false)) {
        GTEST_SKIP() << "this file system cannot make a folder unwritable for root";
    }
    auto events = runCycle();
    // Restored before any assertion can end the test, or the folder would stay locked for the
    // clean-up.
    setWritable(root_, true);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[1].find("can't write to " + root_), std::string::npos) << events[1];
    EXPECT_NE(events[1].find("download it by hand from " + url), std::string::npos);
}

TEST_F(Extraction, LeftoversOfAnInterruptedInstallAreSweptAtStart) {
    // Both folders share the prefix of an unpacking folder and differ in what follows it, so a
    // sweep that went by the prefix alone would fail this test.
    fs::create_directories(root_ + "/.app.update-Xy12Z9/share");
    fs::create_directories(root_ + "/.app.update-notmine-really");
    std::ofstream(cache_ + "/build-2.part") << "half a download";
    std::ofstream(cache_ + "/notes.txt") << "not ours";
    engine();
    // Polled, as the sweep need not be over when `engine()` returns.
    EXPECT_TRUE(eventually([&] { return !fs::exists(root_ + "/.app.update-Xy12Z9"); }));
    EXPECT_TRUE(eventually([&] { return !fs::exists(cache_ + "/build-2.part"); }));
    // What must survive is looked at only after both removals were seen; before the sweep these
    // checks would pass without proving anything.
    EXPECT_TRUE(fs::exists(cache_ + "/notes.txt"));
    EXPECT_TRUE(fs::exists(root_ + "/.app.update-notmine-really"));
    EXPECT_TRUE(fs::exists(app_ + "/share/quillmere/info.json"));
}

}  // namespace
}  // namespace qm::updates::test
