#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/UpdateFramework.h"

namespace qm::updates::test {

// Each delegate event as one line, in the order they came.
class RecordingDelegate final : public platform::UpdaterDelegate {
  public:
    void didFindValidUpdate(const platform::UpdateItem& item) override {
        events.push_back("found " + item.displayVersionString + " (build " + item.versionString +
                         ")");
    }
    void didNotFindUpdate() override { events.push_back("none"); }
    void didDownloadUpdate(const platform::UpdateItem& item) override {
        events.push_back("downloaded " + item.versionString);
        if (onDownloaded) {
            onDownloaded();
        }
    }
    void willInstallUpdate(const platform::UpdateItem& item) override {
        events.push_back("installing " + item.versionString);
    }
    void didAbortWithError(const std::string& description) override {
        events.push_back("error: " + description);
    }
    void canCheckForUpdatesChanged() override { ++canCheckChanges; }

    // Runs when the download is over, before the archive is unpacked and swapped in.
    std::function<void()> onDownloaded;
    std::vector<std::string> events;
    int canCheckChanges = 0;
};

}  // namespace qm::updates::test
