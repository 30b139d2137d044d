/*
 * Shows the update engine's requests as GTK windows and modal alerts. The offer is held only
 * weakly, while the progress window is owned here from showDownloadStarted until dismissProgress;
 * progress calls outside that span do nothing. New windows take the application's key window as
 * their parent, looked up at the moment they open.
 */
#include "ui/gtk/updates/UpdateDialogs.h"

#include <gtk/gtk.h>

#include "ui/gtk/NativeApplication.h"
#include "ui/gtk/NativeWindow.h"
#include "ui/gtk/updates/UpdateOfferDialog.h"
#include "ui/gtk/updates/UpdateProgressDialog.h"

namespace qm::gtk {

namespace {

// "the feed's signature …" as the sentence a dialog shows.
std::string sentence(const std::string& description) {
    // Works on a copy: "no space left" becomes "No space left.", while a text already ending in a
    // period gains no second one. An empty text has no first or last character to read, so it
    // comes back empty.
    std::string text = description;
    if (!text.empty()) {
        text[0] = g_ascii_toupper(text[0]);
        if (text.back() != '.') {
            text += '.';
        }
    }
    return text;
}

}  // namespace

UpdateDialogs::UpdateDialogs(NativeApplication& application, std::vector<std::string> arguments)
    : application_(application), relauncher_(application, std::move(arguments)) {}

UpdateDialogs::~UpdateDialogs() {
    // The lock fails when the offer is already gone, and otherwise keeps it alive until close()
    // has returned.
    if (auto offer = offer_.lock()) {
        offer->close();
    }
}

GtkWindow* UpdateDialogs::parentWindow() const {
    // Without a key window the result is null, and the dialog is given no parent.
    NativeWindow* window = application_.keyWindow();
    return window != nullptr ? window->gtkWindow() : nullptr;
}

void UpdateDialogs::offerUpdate(const updates::UpdateOffer& offer,
                                std::function<void(updates::UpdateChoice)> answer) {
    offer_ = UpdateOfferDialog::present(parentWindow(), offer, std::move(answer));
}

void UpdateDialogs::showDownloadStarted(const updates::UpdateOffer& offer,
                                        std::function<void()> cancel) {
    // A second download replaces the dialog of an earlier one, whose destruction closes its
    // window.
    progress_ = std::make_unique<UpdateProgressDialog>(parentWindow(), offer, std::move(cancel));
}

void UpdateDialogs::showDownloadProgress(std::uint64_t received, std::uint64_t total) {
    if (progress_) {
        progress_->setProgress(received, total);
    }
}

void UpdateDialogs::showInstalling() {
    if (progress_) {
        progress_->setInstalling();
    }
}

void UpdateDialogs::dismissProgress() {
    // Closes the window by destroying its dialog; with none showing this does nothing.
    progress_.reset();
}

void UpdateDialogs::showUpToDate(const std::string& applicationName,
                                 const std::string& currentDisplayVersion) {
    platform::Alert alert;
    alert.style = platform::AlertStyle::Informational;
    alert.messageText = "You\u2019re up to date!";
    alert.informativeText = applicationName + " " + currentDisplayVersion +
                            " is currently the newest version available.";
    alert.buttons = {{"OK", std::nullopt, false}};
    alerts_.runModal(alert, [](int) {});
}

void UpdateDialogs::showError(const std::string& description) {
    platform::Alert alert;
    alert.style = platform::AlertStyle::Critical;
    alert.messageText = "Update Error!";
    alert.informativeText = sentence(description);
    alert.buttons = {{"OK", std::nullopt, false}};
    alerts_.runModal(alert, [](int) {});
}

void UpdateDialogs::relaunch(const std::string& executable) {
    relauncher_.relaunch(executable);
}

}  // namespace qm::gtk
