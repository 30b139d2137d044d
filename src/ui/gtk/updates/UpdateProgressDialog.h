#pragma once

#include <cstdint>
#include <functional>

#include <gtk/gtk.h>

#include "ui/gtk/GObjectRef.h"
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
    static gboolean onCloseRequest(GtkWindow*, gpointer self);
    void cancel();

    std::string title_;
    std::function<void()> cancel_;
    bool installing_ = false;
    GObjectRef<GtkWindow> window_;
    GtkLabel* heading_ = nullptr;
    GtkLabel* status_ = nullptr;
    GtkProgressBar* bar_ = nullptr;
    GtkWidget* cancelButton_ = nullptr;
};

}  // namespace qm::gtk
