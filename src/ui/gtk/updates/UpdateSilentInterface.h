#pragma once

#include "updates/engine/UpdateUserInterface.h"

namespace qm::gtk {

// Automation shows no dialog: a found build goes no further than its event, and the rest is
// only logged through the delegate.
class UpdateSilentInterface final : public updates::UpdateUserInterface {
  public:
    void offerUpdate(const updates::UpdateOffer& offer,
                     std::function<void(updates::UpdateChoice)> answer) override;
    void showDownloadStarted(const updates::UpdateOffer&, std::function<void()>) override {}
    void showDownloadProgress(std::uint64_t, std::uint64_t) override {}
    void showInstalling() override {}
    void dismissProgress() override {}
    void showUpToDate(const std::string&, const std::string&) override {}
    void showError(const std::string&) override {}
    void relaunch(const std::string&) override {}
};

}  // namespace qm::gtk
