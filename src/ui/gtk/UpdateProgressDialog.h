#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "ui/gtk/Holders.h"
#include "ui/gtk/SignalConnection.h"
#include "updates/engine/UpdateUserInterface.h"

namespace qm::gtk {

// The download's progress bar with a Cancel button, then "Installing…" while the new build is
// unpacked and put in place, which can't be cancelled. Destroying it closes the window.
class UpdateProgressDialog {
  public:
    UpdateProgressDialog(GtkWindow* parent, const updates::UpdateOffer& offer,
                         std::function<void()> cancel);
    ~UpdateProgressDialog();
    UpdateProgressDialog(const UpdateProgressDialog&) = delete;
    UpdateProgressDialog& operator=(const UpdateProgressDialog&) = delete;

    void setProgress(std::uint64_t received, std::uint64_t total);
    void setInstalling();

  private:
    void cancel();

    std::string title_;
    std::function<void()> cancel_;
    bool installing_ = false;
    GObjectRef<GtkWindow> window_;
    GtkLabel* heading_ = nullptr;
    GtkLabel* status_ = nullptr;
    GtkProgressBar* bar_ = nullptr;
    GtkWidget* cancelButton_ = nullptr;
    std::vector<SignalConnection> connections_;
};

}  // namespace qm::gtk
