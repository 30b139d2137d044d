#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Alerts.h"
#include "platform/Application.h"
#include "updates/UpdateWindows.h"
#include "updates/engine/UpdateUserInterface.h"

namespace qm::updates {

// The update engine's user interface in a run someone sits at: the offer and the progress in
// the front end's windows, "you're up to date" and errors as alerts, and the relaunch.
class UpdatePrompts final : public UpdateUserInterface {
  public:
    // Starts the new build's executable once the main loop has ended.
    using StartAfterQuit = std::function<void(const std::string& executable)>;

    UpdatePrompts(std::shared_ptr<UpdateWindows> windows, platform::Alerts& alerts,
                  platform::Application& application, StartAfterQuit startAfterQuit);
    ~UpdatePrompts() override;

    void offerUpdate(const UpdateOffer& offer, std::function<void(UpdateChoice)> answer) override;
    void showDownloadStarted(const UpdateOffer& offer, std::function<void()> cancel) override;
    void showDownloadProgress(std::uint64_t received, std::uint64_t total) override;
    void showInstalling() override;
    void dismissProgress() override;
    void showUpToDate(const std::string& applicationName,
                      const std::string& currentDisplayVersion) override;
    void showError(const std::string& description) override;
    void relaunch(const std::string& executable) override;

    // The offer's heading and question, with the application's and the builds' names.
    static std::string offerHeading(const UpdateOffer& offer);
    static std::string offerQuestion(const UpdateOffer& offer);
    static platform::Alert upToDateAlert(const std::string& applicationName,
                                         const std::string& currentDisplayVersion);
    // "the feed's signature …" becomes "The feed's signature ….": the engine's descriptions are
    // phrases, to go after "couldn't update:" in a log line as well.
    static platform::Alert errorAlert(const std::string& description);

  private:
    std::shared_ptr<UpdateWindows> windows_;
    platform::Alerts& alerts_;
    platform::Application& application_;
    StartAfterQuit startAfterQuit_;
};

}  // namespace qm::updates
