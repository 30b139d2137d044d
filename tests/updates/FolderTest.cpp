/*
 * Checks which folders an update may replace, and that a refused update leaves the installed tree
 * as it was. The fixture tests run a whole update cycle against a published build 2 and compare
 * snapshots of the application folder from before and after. One plants someone else's program in
 * the folder; the other limits how many folder exchanges succeed, so the refusal comes either
 * before the download or at the swap. The last test needs no engine: it gives firstForeignEntry
 * trees of one file and checks which paths count as the application's own.
 */
#include <filesystem>
#include <fstream>

#include "common/ApplicationFolder.h"
#include "support/EngineRig.h"
#include "support/ExchangeRefusal.h"
#include "support/TestArchive.h"
#include "support/TreeSnapshot.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates::test {
namespace {

namespace fs = std::filesystem;

using Folder = EngineRig;

TEST_F(Folder, AFolderThatHoldsMoreThanTheApplicationIsNeverReplaced) {
    // A prefix like /usr/local: the application's files, and a program of someone else's.
    fs::create_directories(app_ + "/share/applications");
    std::ofstream(app_ + "/share/applications/" + applicationId + ".desktop") << "[Desktop Entry]";
    fs::create_directories(app_ + "/share/icons/hicolor/48x48/apps");
    std::ofstream(app_ + "/share/icons/hicolor/48x48/apps/" + std::string(applicationId) + ".png")
        << "png";
    // Asserted before other-tool exists, so the refusal further down can't come from the desktop
    // file or the icon.
    EXPECT_EQ(ApplicationFolder::firstForeignEntry(app_, applicationId), std::nullopt)
        << "the application's own desktop files belong to it";
    std::ofstream(app_ + "/bin/other-tool") << "#!/bin/sh\n";

    std::string archive = TestArchive::build("2", applicationId).bytes();
    std::string url = serve(archive);
    publish(payload({item("2", url, archive)}));
    user_->choice = UpdateChoice::Install;
    // Taken after other-tool is written, so the comparison at the end also shows that the foreign
    // file survived.
    auto before = snapshotTree(app_);
    auto events = runCycle();
    // With the refusal as the second of two events there is no room for a "downloaded 2": the
    // folder is judged before the archive is fetched.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[1].find("won't replace " + app_ +
                             ", which holds more than this application (bin/other-tool)"),
              std::string::npos)
        << events[1];
    EXPECT_NE(events[1].find("by hand from " + url), std::string::npos) << events[1];
    EXPECT_EQ(snapshotTree(app_), before);
    EXPECT_EQ(user_->errors.size(), 1u);
}

TEST_F(Folder, WhereTwoFoldersCannotBeExchangedInOneStepNothingIsReplaced) {
    // Without the exchange, the two trees would change places by two renames, and a death
    // between them would leave no application folder at all. The engine checks first, and
    // checks again at the swap itself, in case the folder moved to another file system.
    struct Case {
        const char* name;
        // How many exchanges go through before they are refused. With 0 the early check already
        // fails; with 1 that check passes and the swap itself fails, after the download.
        int exchangesAllowed;
        // The events expected before the closing error, which is checked apart through `error`.
        std::vector<std::string> events;
        std::string error;
    } cases[] = {
        {"refused from the start", 0, {"found v2 (build 2)"}, "can't swap two folders in one step"},
        {"refused only at the swap",
         1,
         {"found v2 (build 2)", "downloaded 2"},
         "couldn't put the new build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is already set up when the body begins, so each round first takes it down
        // and then builds a fresh one; no round sees the files or state of the one before.
        TearDown();
        SetUp();
        std::string archive = TestArchive::build("2", applicationId).bytes();
        std::string url = serve(archive);
        publish(payload({item("2", url, archive)}));
        user_->choice = UpdateChoice::Install;
        auto before = snapshotTree(app_);
        ExchangeRefusal refusal(c.exchangesAllowed);
        auto events = runCycle();
        // One more than listed, for the closing error: 1 + 1 events when refused from the start, 2
        // + 1 when refused at the swap. That last one is popped before the lists are compared.
        ASSERT_EQ(events.size(), c.events.size() + 1);
        events.pop_back();
        EXPECT_EQ(events, c.events);
        ASSERT_EQ(user_->errors.size(), 1u);
        EXPECT_NE(user_->errors[0].find(c.error), std::string::npos) << user_->errors[0];
        if (c.exchangesAllowed == 0) {
            EXPECT_NE(user_->errors[0].find("install it by hand from " + url), std::string::npos)
                << user_->errors[0];
        }
        EXPECT_EQ(snapshotTree(app_), before);
        EXPECT_FALSE(UpdateState::load(UpdateState::pathIn(state_)).pending);
        // Polled, because the clean-up may end later than the cycle. The whole map is compared, so
        // a staging folder left beside the application would fail it.
        EXPECT_TRUE(eventually([&] {
            return namesIn(root_) ==
                   std::map<std::string, bool>{{"app", true}, {"cache", true}, {"state", true}};
        }));
    }
}

TEST(ApplicationFolderContents, OnlyTheApplicationsOwnFilesBelongToIt) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto scratch = fs::temp_directory_path() / ("qm-folder-" + std::to_string(::getpid()));
    const std::string id = "app.quillmere.Quillmere";
    struct Case {
        std::string path;
        bool foreign;
    } cases[] = {
        {"bin/quillmere", false},
        {"share/quillmere/web/index.html", false},
        {"share/metainfo/app.quillmere.Quillmere.metainfo.xml", false},
        {"share/man/man1/quillmere.1.gz", false},
        {"share/doc/quillmere/copyright", false},
        {"share/icons/hicolor/scalable/apps/app.quillmere.Quillmere.svg", false},
        {"share/locale/fr/LC_MESSAGES/quillmere.mo", false},
        {"share/locale/pt_BR/LC_MESSAGES/quillmere.mo", false},
        {"bin/ls", true},
        {"lib/libfoo.so", true},
        {"share/applications/org.other.App.desktop", true},
        {"share/icons/hicolor/48x48/apps/other.png", true},
        {"share/man/man1/ls.1.gz", true},
        {"share/locale/fr/LC_MESSAGES/coreutils.mo", true},
        {"share/locale/locale.alias", true},
        {"README", true},
    };
    for (const Case& c : cases) {
        // Emptied in each round, so the tree holds one file and a foreign entry can only be the
        // path under test.
        fs::remove_all(scratch);
        fs::create_directories((scratch / c.path).parent_path());
        std::ofstream(scratch / c.path) << "x";
        auto foreign = ApplicationFolder::firstForeignEntry(scratch.string(), id);
        EXPECT_EQ(foreign.has_value(), c.foreign) << c.path;
        // The entry reported may be a folder above the file, so a prefix is enough: for
        // lib/libfoo.so both "lib" and the full path pass.
        if (c.foreign && foreign) {
            EXPECT_TRUE(c.path.starts_with(*foreign)) << *foreign;
        }
    }
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace qm::updates::test
