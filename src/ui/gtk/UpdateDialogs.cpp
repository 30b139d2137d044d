/*
 * Puts the update dialogs over the key window and passes later calls on to the one that is
 * showing. A call whose dialog is absent does nothing, so progress reported after closeProgress is
 * dropped.
 */
#include "ui/gtk/UpdateDialogs.h"

#include "ui/gtk/NativeApplication.h"
#include "ui/gtk/NativeWindow.h"
#include "ui/gtk/UpdateOfferDialog.h"
#include "ui/gtk/UpdateProgressDialog.h"

namespace qm::gtk {

UpdateDialogs::UpdateDialogs(NativeApplication& application) : application_(application) {}

// Defined here, where UpdateProgressDialog is a complete type, as unique_ptr needs in order to
// delete it.
UpdateDialogs::~UpdateDialogs() = default;

GtkWindow* UpdateDialogs::parentWindow() const {
    NativeWindow* window = application_.keyWindow();
    return window != nullptr ? window->gtkWindow() : nullptr;
}

void UpdateDialogs::presentOffer(const updates::UpdateOffer& offer,
                                 std::function<void(updates::UpdateChoice)> answer) {
    offer_ = UpdateOfferDialog::present(parentWindow(), offer, std::move(answer));
}

void UpdateDialogs::closeOffer() {
    // The locked pointer holds the dialog until close() returns, since close() drops the dialog's
    // reference to itself.
    if (auto offer = offer_.lock()) {
        offer->close();
    }
}

void UpdateDialogs::presentProgress(const updates::UpdateOffer& offer,
                                    std::function<void()> cancel) {
    // The new dialog is built and shown before the assignment destroys an earlier one.
    progress_ = std::make_unique<UpdateProgressDialog>(parentWindow(), offer, std::move(cancel));
}

void UpdateDialogs::setProgress(std::uint64_t received, std::uint64_t total) {
    if (progress_) {
        progress_->setProgress(received, total);
    }
}

void UpdateDialogs::setInstalling() {
    if (progress_) {
        progress_->setInstalling();
    }
}

void UpdateDialogs::closeProgress() {
    progress_.reset();
}

}  // namespace qm::gtk
