/*
 * Builds the update engine from the bundle's information and the user's folders, and settles a
 * newly installed build at start. makeController picks dialogs or the silent interface and joins
 * them to the configuration, the main loop and the delegate. settleInstall builds the same
 * configuration and may leave an InstallProof in proof_. The first pageLoaded or startHandedOver
 * after that takes it out and reports to it, so both do nothing unless settleInstall has run
 * before and found a build to prove.
 */
#include "ui/gtk/updates/UpdateEngineFramework.h"

#include <glib.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/ApplicationFolder.h"
#include "ui/gtk/updates/UpdateDialogs.h"
#include "ui/gtk/updates/UpdateMainLoop.h"
#include "ui/gtk/updates/UpdateRelauncher.h"
#include "ui/gtk/updates/UpdateSilentInterface.h"
#include "updates/Updater.h"
#include "updates/engine/UpdateEngine.h"

namespace qm::gtk {

namespace fs = std::filesystem;

// Both references are kept as they are, so the application and the bundle must outlive this
// object.
UpdateEngineFramework::UpdateEngineFramework(NativeApplication& application,
                                             const platform::Bundle& bundle)
    : application_(application), bundle_(bundle) {}

updates::UpdateEngineConfig UpdateEngineFramework::config(bool automaticChecks) const {
    const InformationDictionary& info = bundle_.infoDictionary();
    updates::UpdateEngineConfig config;
    config.feedURL = info.updateFeedURL();
    config.publicKey = info.updatePublicKey();
    config.applicationId = info.applicationId();
    config.applicationName = info.name();
    config.buildVersion = info.buildVersion();
    config.displayVersion = info.displayVersion();

    // The folder an install replaces, its links resolved.
    std::error_code error;
    // The error_code form doesn't throw: when the path can't be resolved, applicationFolder keeps
    // its default and the other settings are still filled in.
    fs::path folder = fs::canonical(ApplicationFolder::ofResources(bundle_.resourcePath()), error);
    if (!error) {
        config.applicationFolder = folder.string();
    }
    fs::path name(ApplicationFolder::userFolderName());
    // With a cache directory of /home/u/.cache and a user folder name of app, this gives
    // /home/u/.cache/app/updates, while the state folder gets no subfolder of its own.
    config.cacheFolder = (fs::path(g_get_user_cache_dir()) / name / "updates").string();
    config.stateFolder = (fs::path(g_get_user_state_dir()) / name).string();
    if (const char* extraCA = std::getenv(extraCAVariable)) {
        config.extraCAFile = extraCA;
    }
    config.automaticChecks = automaticChecks;
    return config;
}

std::shared_ptr<platform::UpdaterController> UpdateEngineFramework::makeController(
    std::weak_ptr<platform::UpdaterDelegate> delegate, const platform::UpdaterOptions& options) {
    std::shared_ptr<updates::UpdateUserInterface> userInterface;
    if (options.interactive) {
        userInterface = std::make_shared<UpdateDialogs>(application_, options.relaunchArguments);
    } else {
        userInterface = std::make_shared<UpdateSilentInterface>();
    }
    // Only a run someone sits at checks on its own schedule.
    return std::make_shared<updates::UpdateEngine>(config(options.interactive),
                                                   std::make_shared<UpdateMainLoop>(),
                                                   std::move(userInterface), std::move(delegate));
}

void UpdateEngineFramework::settleInstall(const std::vector<std::string>& relaunchArguments,
                                          const std::function<void(const std::string&)>& log) {
    updates::UpdateEngineConfig settings = config(false);
    auto proof = std::make_shared<updates::InstallProof>(settings, log);
    switch (proof->settle(static_cast<std::int64_t>(std::time(nullptr)))) {
        case updates::InstallProof::Outcome::Normal:
            return;
        case updates::InstallProof::Outcome::RolledBack:
            UpdateRelauncher::exec(settings.executablePath(), relaunchArguments);
            return;  // it could not start: this build runs on
        case updates::InstallProof::Outcome::Proving:
            break;
    }
    // Only the Proving outcome gets here. proof_ keeps the proof alive after this call, and the
    // timer holds it weakly, so a late timer does nothing to a proof already released.
    proof_ = proof;
    std::weak_ptr<updates::InstallProof> weak = proof;
    UpdateMainLoop().postAfter(updates::InstallProof::window, [weak] {
        if (auto waiting = weak.lock()) {
            waiting->timedOut();
        }
    });
}

void UpdateEngineFramework::pageLoaded() {
    // Emptying proof_ before the call lets only the first page load report; a later one, or a
    // later hand-over, finds null and does nothing.
    if (auto proof = std::exchange(proof_, nullptr)) {
        proof->pageLoaded(static_cast<std::int64_t>(std::time(nullptr)));
    }
}

void UpdateEngineFramework::startHandedOver() {
    if (auto proof = std::exchange(proof_, nullptr)) {
        proof->handedOver();
    }
}

}  // namespace qm::gtk
