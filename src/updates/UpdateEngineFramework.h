#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Alerts.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/MainQueue.h"
#include "platform/UpdateFramework.h"
#include "updates/UpdatePrompts.h"
#include "updates/UpdateWindows.h"
#include "updates/engine/InstallProof.h"
#include "updates/engine/UpdateEngineConfig.h"

namespace qm::updates {

// What the front end lends the update engine: its main loop, its alerts and windows, the
// desktop's folders, and the way to start a new build.
struct UpdateFrontEnd {
    std::shared_ptr<platform::MainQueue> mainQueue;
    platform::Application* application = nullptr;
    platform::Alerts* alerts = nullptr;
    // Made only for a run someone sits at.
    std::function<std::shared_ptr<UpdateWindows>()> makeWindows;
    // Given the new build's executable and this run's relaunch arguments; `beforeStart` runs
    // right before it replaces this process.
    std::function<void(const std::string& executable, const std::vector<std::string>& arguments,
                       const std::function<void()>& beforeStart)>
        startAfterQuit;
    // Replaces this process with the executable at once; returns only when it can't.
    std::function<void(const std::string& executable, const std::vector<std::string>& arguments)>
        startNow;
    std::string userCacheFolder;  // $XDG_CACHE_HOME
    std::string userStateFolder;  // $XDG_STATE_HOME
};

// The self-update framework: the engine, configured from info.json and the user's folders,
// asking through windows and alerts in a run someone sits at and asking nobody in automation.
class UpdateEngineFramework final : public platform::UpdateFramework {
  public:
    // The environment variable naming one more CA certificate to trust, for tests.
    static constexpr const char* extraCAVariable = "QUILLMERE_UPDATE_CA_FILE";

    UpdateEngineFramework(const platform::Bundle& bundle, UpdateFrontEnd frontEnd);

    std::shared_ptr<platform::UpdaterController> makeController(
        std::weak_ptr<platform::UpdaterDelegate> delegate,
        const platform::UpdaterOptions& options) override;
    void settleInstall(const std::vector<std::string>& relaunchArguments,
                       const std::function<void(const std::string&)>& log) override;
    void pageLoaded() override;
    void startHandedOver() override;

    // Only a run someone sits at checks on its own schedule.
    UpdateEngineConfig config(bool automaticChecks) const;
    std::shared_ptr<UpdateUserInterface> userInterface(
        const platform::UpdaterOptions& options) const;

  private:
    const platform::Bundle& bundle_;
    UpdateFrontEnd frontEnd_;
    // Kept while this run proves a newly installed build.
    std::shared_ptr<InstallProof> proof_;
    // The system log, as the launch gave it: the watcher of a relaunch writes there too.
    std::function<void(const std::string&)> log_;
};

}  // namespace qm::updates
