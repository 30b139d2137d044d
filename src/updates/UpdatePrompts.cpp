/*
 * Divides the engine's requests between the front end's windows and modal alerts: the offer and
 * the download's progress go to the windows, results and errors to alerts. The texts come from
 * static functions that need no instance, so they can be built without showing anything. The
 * windows pointer is used without a null check and must be set, and the alerts and the application
 * are held by reference, so both must outlive this object.
 */
#include "updates/UpdatePrompts.h"

#include <cctype>
#include <utility>

#include "common/Texts.h"

namespace qm::updates {

UpdatePrompts::UpdatePrompts(std::shared_ptr<UpdateWindows> windows, platform::Alerts& alerts,
                             platform::Application& application, StartAfterQuit startAfterQuit)
    : windows_(std::move(windows)),
      alerts_(alerts),
      application_(application),
      startAfterQuit_(std::move(startAfterQuit)) {}

// The windows are shared and may outlive this object, so releasing the pointer alone would not be
// sure to close the offer.
UpdatePrompts::~UpdatePrompts() {
    // An offer still showing would answer an engine that is gone.
    windows_->closeOffer();
}

void UpdatePrompts::offerUpdate(const UpdateOffer& offer,
                                std::function<void(UpdateChoice)> answer) {
    windows_->presentOffer(offer, std::move(answer));
}

void UpdatePrompts::showDownloadStarted(const UpdateOffer& offer, std::function<void()> cancel) {
    windows_->presentProgress(offer, std::move(cancel));
}

void UpdatePrompts::showDownloadProgress(std::uint64_t received, std::uint64_t total) {
    windows_->setProgress(received, total);
}

void UpdatePrompts::showInstalling() {
    windows_->setInstalling();
}

void UpdatePrompts::dismissProgress() {
    windows_->closeProgress();
}

std::string UpdatePrompts::offerHeading(const UpdateOffer& offer) {
    // The template is translated first and filled afterwards, so the text looked up stays the same
    // whatever the application is called.
    return Texts::fill(tr("A new version of %s is available!"), {offer.applicationName});
}

std::string UpdatePrompts::offerQuestion(const UpdateOffer& offer) {
    // The order of the values matters: "App", "2.1" and "2.0" give "App 2.1 is now available — you
    // have 2.0." and then the question. A translation has to keep the three places.
    return Texts::fill(
        tr("%s %s is now available \u2014 you have %s. Would you like to install it now?"),
        {offer.applicationName, offer.displayVersion, offer.currentDisplayVersion});
}

platform::Alert UpdatePrompts::upToDateAlert(const std::string& applicationName,
                                             const std::string& currentDisplayVersion) {
    platform::Alert alert;
    alert.style = platform::AlertStyle::Informational;
    alert.messageText = tr("You\u2019re up to date!");
    alert.informativeText = Texts::fill(tr("%s %s is currently the newest version available."),
                                        {applicationName, currentDisplayVersion});
    alert.buttons = {{tr("OK"), std::nullopt, false}};
    return alert;
}

platform::Alert UpdatePrompts::errorAlert(const std::string& description) {
    std::string text = description;
    // An empty description skips this block, as it has no first or last character, and the alert
    // then shows only its title.
    if (!text.empty()) {
        // toupper is undefined for negative values other than EOF, which a plain char can hold for
        // bytes outside ASCII, so the byte goes through unsigned char.
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        // "no space left" is "No space left" by now and becomes "No space left."; a phrase that
        // already ends in a period is left alone.
        if (text.back() != '.') {
            // Translators: the end of the sentence an update error is shown as.
            text = Texts::fill(tr("%s."), {text});
        }
    }
    platform::Alert alert;
    alert.style = platform::AlertStyle::Critical;
    alert.messageText = tr("Update Error!");
    alert.informativeText = std::move(text);
    alert.buttons = {{tr("OK"), std::nullopt, false}};
    return alert;
}

void UpdatePrompts::showUpToDate(const std::string& applicationName,
                                 const std::string& currentDisplayVersion) {
    // The alert has a single button, so there is no choice to act on and the result is ignored.
    alerts_.runModal(upToDateAlert(applicationName, currentDisplayVersion), [](auto) {});
}

void UpdatePrompts::showError(const std::string& description) {
    alerts_.runModal(errorAlert(description), [](auto) {});
}

void UpdatePrompts::relaunch(const std::string& executable) {
    // Quitting goes through the normal termination request, so a match in progress is still
    // asked about. If the player keeps the match, the new build simply runs at the next launch,
    // and a later quit is a plain quit.
    application_.terminate(
        [start = startAfterQuit_, executable](platform::TerminationOutcome outcome) {
            // The callback owns copies of the start function and the path, so it doesn't touch
            // this object when the outcome arrives. Outcomes other than Quit drop both.
            if (outcome == platform::TerminationOutcome::Quit) {
                start(executable);
            }
        });
}

}  // namespace qm::updates
