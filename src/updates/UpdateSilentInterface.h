#pragma once

#include "updates/engine/UpdateUserInterface.h"

namespace qm::updates {

// Automation shows no dialog: a found build goes no further than its event, and the rest is
// only logged through the delegate.
class UpdateSilentInterface final : public UpdateUserInterface {
  public:
    void offerUpdate(const UpdateOffer& offer, std::function<void(UpdateChoice)> answer) override;
    void showDownloadStarted(const UpdateOffer&, std::function<void()>) override {}
    void showDownloadProgress(std::uint64_t, std::uint64_t) override {}
    void showInstalling() override {}
    void dismissProgress() override {}
    void showUpToDate(const std::string&, const std::string&) override {}
    void showError(const std::string&) override {}
    void relaunch(const std::string&) override {}
};

}  // namespace qm::updates
