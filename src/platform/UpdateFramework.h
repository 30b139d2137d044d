#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm::platform {

// A build offered by the update feed.
struct UpdateItem {
    std::string displayVersionString;  // "1.2", what people read
    std::string versionString;         // the build, "1.2.0.57"
};

// What the self-update framework reports, on the main thread. Each check cycle ends in
// exactly one of: didNotFindUpdate, didAbortWithError, or (for an offered build that was
// installed) willInstallUpdate.
class UpdaterDelegate {
  public:
    virtual ~UpdaterDelegate() = default;
    virtual void didFindValidUpdate(const UpdateItem& item) = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void didDownloadUpdate(const UpdateItem& item) = 0;
    virtual void willInstallUpdate(const UpdateItem& item) = 0;
    virtual void didAbortWithError(const std::string& localizedDescription) = 0;
    // Whether a check can start now has changed (a cycle began or ended).
    virtual void canCheckForUpdatesChanged() {}
};

// The framework's standard updater controller.
class UpdaterController {
  public:
    virtual ~UpdaterController() = default;
    // Starts the updater: it then checks on its own schedule. Gives the error's description
    // when it cannot start.
    virtual std::optional<std::string> startUpdater() = 0;
    virtual void checkForUpdatesInBackground() = 0;
    virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for: it may show its result and errors to the user.
    virtual void checkForUpdates() = 0;
};

// What the framework needs to know of this run.
struct UpdaterOptions {
    // Someone may be asked (an offer, progress, errors). Automation runs ask nobody.
    bool interactive = true;
    // The command line to start a newly installed build with, without the program's name.
    std::vector<std::string> relaunchArguments;
};

class UpdateFramework {
  public:
    virtual ~UpdateFramework() = default;
    // Early at start, before anything is shown: settles an install that the last run left
    // unfinished, writing each step with `log`. When it puts the previous build back, it
    // starts that build in this process with `relaunchArguments` and does not return.
    virtual void settleInstall(const std::vector<std::string>& /*relaunchArguments*/,
                               const std::function<void(const std::string&)>& /*log*/) {}
    // The page's first load in this run: a newly installed build has proven that it starts.
    virtual void pageLoaded() {}
    // This run handed over to a copy already running and ended without starting the game: it
    // neither proved nor disproved a newly installed build.
    virtual void startHandedOver() {}
    // A controller that has not started. The delegate is held weakly.
    virtual std::shared_ptr<UpdaterController> makeController(
        std::weak_ptr<UpdaterDelegate> delegate, const UpdaterOptions& options) = 0;
};

}  // namespace qm::platform
