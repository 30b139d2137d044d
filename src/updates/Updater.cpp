/*
 * Decides whether this run checks for updates, keeps the framework's controller, and turns its
 * events into log lines and menu state. controller_ stays null until the framework has started
 * successfully, and the menu item and checkForUpdates both depend on that. The object must already
 * be owned by a shared_ptr when start or makeCheckForUpdatesItem is called, since both hand out
 * weak pointers to it.
 */
#include "updates/Updater.h"

#include "common/LaunchOptions.h"
#include "common/Texts.h"
#include "menus/MenuItem.h"
#include "platform/Platform.h"

namespace qm {

// checkNow_ reads the member options_, because the parameter of nearly the same name has been
// moved from by then. This relies on options_ being declared before checkNow_ in the class.
Updater::Updater(platform::Platform& platform, std::shared_ptr<const LaunchOptions> options,
                 std::vector<std::string> relaunchArguments)
    : platform_(platform),
      options_(std::move(options)),
      relaunchArguments_(std::move(relaunchArguments)),
      checkNow_(options_->contains(LaunchOptions::checkForUpdates)) {}

platform::UpdaterOptions Updater::frameworkOptions() const {
    platform::UpdaterOptions options;
    options.interactive = !options_->automationMode();
    options.relaunchArguments = relaunchArguments_;
    return options;
}

bool Updater::hasUpdateFeed() const {
    const InformationDictionary& info = platform_.bundle().infoDictionary();
    // Both values are required: a feed address without a public key counts as no feed.
    return !info.updateFeedURL().empty() && !info.updatePublicKey().empty();
}

void Updater::start() {
    // Automation checks only when the launch options ask for it. An ordinary run continues either
    // way, and the option merely adds an immediate check below.
    if (options_->automationMode() && !checkNow_) {
        return;
    }
    if (!hasUpdateFeed()) {
        log("This build has no update feed, so it won't check for updates");
        return;
    }
    // The controller stays local until it has started. On failure it is released here, so
    // isRunning stays false and the menu item stays disabled.
    auto controller =
        platform_.updateFramework().makeController(weak_from_this(), frameworkOptions());
    if (auto error = controller->startUpdater()) {
        log("Couldn't start checking for updates: " + *error);
        return;
    }
    controller_ = std::move(controller);
    if (checkNow_) {
        controller_->checkForUpdatesInBackground();
    }
    // An item made before this point was invalid for lack of a controller, so it is told to update
    // now.
    canCheckForUpdatesChanged();
}

std::shared_ptr<menus::MenuItem> Updater::makeCheckForUpdatesItem() {
    // The item may outlive the Updater. Its action then does nothing, and its validation returns
    // false.
    std::weak_ptr<Updater> weak = weak_from_this();
    auto item = std::make_shared<menus::MenuItem>(tr("Check for Updates\u2026"), "",
                                                  [weak](menus::MenuItem&) {
                                                      if (auto self = weak.lock()) {
                                                          self->checkForUpdates();
                                                      }
                                                  });
    item->setValidation([weak](const menus::MenuItem& checked) {
        auto self = weak.lock();
        return self && self->validateMenuItem(checked);
    });
    // Decided once, when the item is made, whereas enabling is asked again through the validation.
    item->setHidden(!hasUpdateFeed());
    // Only a weak reference is kept, so the caller has to hold the item; once it is gone,
    // canCheckForUpdatesChanged does nothing.
    item_ = item;
    return item;
}

void Updater::checkForUpdates() {
    if (controller_) {
        controller_->checkForUpdates();
    }
}

bool Updater::validateMenuItem(const menus::MenuItem&) const {
    return controller_ && controller_->canCheckForUpdates();
}

void Updater::didFindValidUpdate(const platform::UpdateItem& item) {
    // Display version "2.1" with version "210" logs "Update found: 2.1 (build 210)".
    log("Update found: " + item.displayVersionString + " (build " + item.versionString + ")");
}

void Updater::didNotFindUpdate() {
    log("No update");
}

void Updater::didDownloadUpdate(const platform::UpdateItem& item) {
    log("Update downloaded: build " + item.versionString);
}

void Updater::willInstallUpdate(const platform::UpdateItem& item) {
    log("Installing build " + item.versionString);
}

void Updater::didAbortWithError(const std::string& localizedDescription) {
    log("Update stopped: " + localizedDescription);
}

void Updater::canCheckForUpdatesChanged() {
    if (auto item = item_.lock()) {
        item->changed();
    }
}

void Updater::log(const std::string& line) {
    platform_.systemLog().log(line);
}

}  // namespace qm
