#pragma once

#include <string>

#include "common/Result.h"
#include "updates/engine/Version.h"

namespace qm::updates {

// The install's private folder, "<parent>/.<name>.update-XXXXXX" (mode 0700), beside the
// application folder on the same file system. The new build is unpacked into its "tree"
// folder, which the exchange swaps with the application folder; from then on "tree" holds the
// old build, kept there, where no one else can write, until the new one has proven itself.
class StagedBuild {
  public:
    // Makes the folder and its empty tree; a parent the user cannot write gives a failure that
    // says so and where the build can be downloaded by hand.
    static Result<std::string> create(const std::string& applicationFolder,
                                      const std::string& buildText, const std::string& url);

    // The unpacked tree must be this application's offered build: share/quillmere/info.json
    // with the same application id and build, and bin/quillmere an executable regular file.
    // The folder then gets the application folder's permissions.
    static Status verify(const std::string& stagingFolder, const std::string& applicationFolder,
                         const std::string& applicationId, const Version& build);

    // Removes what an interrupted install left beside the application folder, but `keep`.
    static void sweep(const std::string& applicationFolder, const std::string& keep = {});

    static void remove(const std::string& folder);

    // The tree inside a staging folder: the new build before the exchange, the old after it.
    static std::string treeIn(const std::string& stagingFolder);
    // Whether a staging folder is still the one this user made: a folder (not a link), theirs,
    // that nobody else can write to. Only then is what it holds started or swapped in.
    static bool isPrivate(const std::string& stagingFolder);
    // Whether `folder` is named like a staging folder beside the application folder.
    static bool isStagingFor(const std::string& folder, const std::string& applicationFolder);
    // The build in a folder's info.json, or empty when it has none.
    static std::string buildIn(const std::string& folder);

  private:
    static std::string prefixFor(const std::string& applicationFolder);
};

}  // namespace qm::updates
