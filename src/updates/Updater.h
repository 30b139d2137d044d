#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/UpdateFramework.h"

namespace qm::platform {
class Platform;
}

namespace qm::menus {
class MenuItem;
}

namespace qm {

class LaunchOptions;

// Connects the application to the self-update framework: starts it when the information
// dictionary declares a feed, supplies "Check for Updates…", and logs one line per event.
class Updater final : public platform::UpdaterDelegate,
                      public std::enable_shared_from_this<Updater> {
  public:
    // A newly installed build starts with `relaunchArguments`.
    Updater(platform::Platform& platform, std::shared_ptr<const LaunchOptions> options,
            std::vector<std::string> relaunchArguments = {});

    // What the framework is told of this run: whether anyone may be asked (not in automation),
    // and how to start a new build.
    platform::UpdaterOptions frameworkOptions() const;

    bool checkNow() const { return checkNow_; }
    bool hasUpdateFeed() const;
    bool isRunning() const { return controller_ != nullptr; }

    // At the end of launch: starts the framework when this run should check.
    void start();

    // "Check for Updates…", hidden when there is no feed. Choosing it checks; it holds the
    // Updater weakly.
    std::shared_ptr<menus::MenuItem> makeCheckForUpdatesItem();
    void checkForUpdates();
    // Whether the item is enabled: while the framework can check.
    bool validateMenuItem(const menus::MenuItem& item) const;

    // UpdaterDelegate
    void didFindValidUpdate(const platform::UpdateItem& item) override;
    void didNotFindUpdate() override;
    void didDownloadUpdate(const platform::UpdateItem& item) override;
    void willInstallUpdate(const platform::UpdateItem& item) override;
    void didAbortWithError(const std::string& localizedDescription) override;
    void canCheckForUpdatesChanged() override;

  private:
    void log(const std::string& line);

    platform::Platform& platform_;
    std::shared_ptr<const LaunchOptions> options_;
    std::vector<std::string> relaunchArguments_;
    std::shared_ptr<platform::UpdaterController> controller_;
    const bool checkNow_;
    std::weak_ptr<menus::MenuItem> item_;
};

}  // namespace qm
