#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "ui/gtk/NativeAlerts.h"
#include "ui/gtk/updates/UpdateRelauncher.h"
#include "updates/engine/UpdateUserInterface.h"

namespace qm::gtk {

class NativeApplication;
class UpdateOfferDialog;
class UpdateProgressDialog;

// The update engine's user interface in a normal run: the offer, the download's progress,
// "you're up to date" and errors for checks the user asked for, and the relaunch.
class UpdateDialogs final : public updates::UpdateUserInterface {
  public:
    UpdateDialogs(NativeApplication& application, std::vector<std::string> arguments);
    ~UpdateDialogs() override;

    void offerUpdate(const updates::UpdateOffer& offer,
                     std::function<void(updates::UpdateChoice)> answer) override;
    void showDownloadStarted(const updates::UpdateOffer& offer,
                             std::function<void()> cancel) override;
    void showDownloadProgress(std::uint64_t received, std::uint64_t total) override;
    void showInstalling() override;
    void dismissProgress() override;
    void showUpToDate(const std::string& applicationName,
                      const std::string& currentDisplayVersion) override;
    void showError(const std::string& description) override;
    void relaunch(const std::string& executable) override;

  private:
    // Null when there is no key window; the dialogs are then given no parent.
    GtkWindow* parentWindow() const;

    NativeApplication& application_;
    NativeAlerts alerts_;
    UpdateRelauncher relauncher_;
    // Doesn't keep the dialog alive, so it has to be locked before use.
    std::weak_ptr<UpdateOfferDialog> offer_;
    std::unique_ptr<UpdateProgressDialog> progress_;
};

}  // namespace qm::gtk
