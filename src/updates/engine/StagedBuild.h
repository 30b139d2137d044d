#pragma once

#include <string>

#include "common/Result.h"
#include "updates/engine/Version.h"

namespace qm::updates {

// The fresh folder a new build is unpacked into. It sits beside the application folder, on
// the same file system, so the two can be swapped by renaming: "<parent>/.<name>.update-XXXXXX".
class StagedBuild {
  public:
    // Makes the folder; a parent the user cannot write gives a failure that says so and where
    // the build can be downloaded by hand.
    static Result<std::string> create(const std::string& applicationFolder,
                                      const std::string& buildText, const std::string& url);

    // The unpacked tree must be this application's offered build: share/quillmere/info.json
    // with the same application id and build, and bin/quillmere an executable regular file.
    // The folder then gets the application folder's permissions.
    static Status verify(const std::string& stagingFolder, const std::string& applicationFolder,
                         const std::string& applicationId, const Version& build);

    // Removes what an interrupted install left beside the application folder.
    static void sweep(const std::string& applicationFolder);

    static void remove(const std::string& folder);

    // Where the old tree is kept after an install until the new build has proven itself:
    // "<parent>/.<name>.previous". The sweep leaves it alone.
    static std::string keptFor(const std::string& applicationFolder);
    // Whether `folder` is named like a staging folder beside the application folder.
    static bool isStagingFor(const std::string& folder, const std::string& applicationFolder);
    // The build in a folder's info.json, or empty when it has none.
    static std::string buildIn(const std::string& folder);
    static std::string parentOf(const std::string& applicationFolder);

  private:
    static std::string prefixFor(const std::string& applicationFolder);
};

}  // namespace qm::updates
