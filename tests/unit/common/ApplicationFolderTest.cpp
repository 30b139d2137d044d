/*
 * Checks that the paths inside an application folder are built correctly and lead back to that
 * folder, with or without a trailing slash.
 */
#include "common/ApplicationFolder.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ApplicationFolder, PathsInsideAndTheFolderOfEach) {
    EXPECT_EQ(ApplicationFolder::executableIn("/opt/q"), "/opt/q/bin/quillmere");
    EXPECT_EQ(ApplicationFolder::resourcesIn("/opt/q/"), "/opt/q/share/quillmere");
    EXPECT_EQ(ApplicationFolder::informationDictionaryIn("/opt/q"),
              "/opt/q/share/quillmere/info.json");
    EXPECT_EQ(ApplicationFolder::ofExecutable("/opt/q/bin/quillmere"), "/opt/q");
    EXPECT_EQ(ApplicationFolder::ofResources("/opt/q/share/quillmere/"), "/opt/q");
    EXPECT_EQ(ApplicationFolder::ofExecutable("/bin/quillmere"), "/");
    EXPECT_EQ(ApplicationFolder::ofExecutable("quillmere"), ".");
    // The root folder is included because joining and stripping paths must neither double its
    // slash nor lose it.
    for (const char* folder : {"/usr", "/home/me/Games/Quillmere", "/"}) {
        EXPECT_EQ(ApplicationFolder::ofExecutable(ApplicationFolder::executableIn(folder)), folder);
    }
}

}  // namespace
}  // namespace qm
