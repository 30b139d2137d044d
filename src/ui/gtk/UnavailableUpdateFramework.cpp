/*
 * Supplies an updater controller that gives an error on start and ignores requests to check.
 */
#include "ui/gtk/UnavailableUpdateFramework.h"

namespace qm::gtk {

namespace {

class UnavailableController final : public platform::UpdaterController {
  public:
    std::optional<std::string> startUpdater() override { return "this build has no update engine"; }
    void checkForUpdatesInBackground() override {}
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
};

}  // namespace

// The delegate and options stay unnamed because this controller has nothing to report or
// configure.
std::shared_ptr<platform::UpdaterController> UnavailableUpdateFramework::makeController(
    std::weak_ptr<platform::UpdaterDelegate>, const platform::UpdaterOptions&) {
    return std::make_shared<UnavailableController>();
}

}  // namespace qm::gtk
