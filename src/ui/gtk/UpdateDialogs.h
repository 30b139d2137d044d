/*
 * Declares the GTK form of the update windows, which holds its two dialogs differently: the offer
 * keeps itself alive until answered, while the progress dialog lives just as long as this object
 * wants it.
 */
#pragma once

#include <memory>

#include <gtk/gtk.h>

#include "updates/UpdateWindows.h"

namespace qm::gtk {

class NativeApplication;
class UpdateOfferDialog;
class UpdateProgressDialog;

// The update's two windows drawn with GTK, over the window in front.
class UpdateDialogs final : public updates::UpdateWindows {
  public:
    explicit UpdateDialogs(NativeApplication& application);
    ~UpdateDialogs() override;

    void presentOffer(const updates::UpdateOffer& offer,
                      std::function<void(updates::UpdateChoice)> answer) override;
    void closeOffer() override;
    void presentProgress(const updates::UpdateOffer& offer, std::function<void()> cancel) override;
    void setProgress(std::uint64_t received, std::uint64_t total) override;
    void setInstalling() override;
    void closeProgress() override;

  private:
    GtkWindow* parentWindow() const;

    NativeApplication& application_;
    // Weak, so that an answered offer can go away by itself; closeOffer then finds it expired.
    std::weak_ptr<UpdateOfferDialog> offer_;
    // Null while no progress window is up.
    std::unique_ptr<UpdateProgressDialog> progress_;
};

}  // namespace qm::gtk
