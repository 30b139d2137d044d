/*
 * Configures the update engine from the bundle and the front end, chooses who answers it, and
 * follows a newly installed build through its first start. settleInstall has to come before
 * makeController, because it stores the log that userInterface copies into the relaunch watcher.
 * When an install is still to be proved, settleInstall keeps the proof in proof_; the first of
 * pageLoaded and startHandedOver then takes it out, and a timer refers to it only weakly.
 */
#include "updates/UpdateEngineFramework.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "common/ApplicationFolder.h"
#include "updates/UpdateSilentInterface.h"
#include "updates/engine/FaultPoint.h"
#include "updates/engine/FirstStartWatch.h"
#include "updates/engine/UpdateEngine.h"

namespace qm::updates {

namespace fs = std::filesystem;

UpdateEngineFramework::UpdateEngineFramework(const platform::Bundle& bundle,
                                             UpdateFrontEnd frontEnd)
    : bundle_(bundle), frontEnd_(std::move(frontEnd)) {}

UpdateEngineConfig UpdateEngineFramework::config(bool automaticChecks) const {
    const InformationDictionary& info = bundle_.infoDictionary();
    UpdateEngineConfig config;
    config.feedURL = info.updateFeedURL();
    config.publicKey = info.updatePublicKey();
    config.applicationId = info.applicationId();
    config.applicationName = info.name();
    config.buildVersion = info.buildVersion();
    config.displayVersion = info.displayVersion();

    // The folder an install replaces, its links resolved.
    std::error_code error;
    // With the error code passed in, a folder that can't be resolved raises no exception;
    // applicationFolder then keeps its default value.
    fs::path folder = fs::canonical(ApplicationFolder::ofResources(bundle_.resourcePath()), error);
    if (!error) {
        config.applicationFolder = folder.string();
    }
    fs::path name(ApplicationFolder::userFolderName());
    // With a cache folder of /home/me/.cache and the name "app", downloads go under
    // /home/me/.cache/app/updates. The state folder gets the name but no "updates" below it.
    config.cacheFolder = (fs::path(frontEnd_.userCacheFolder) / name / "updates").string();
    config.stateFolder = (fs::path(frontEnd_.userStateFolder) / name).string();
    if (const char* extraCA = std::getenv(extraCAVariable)) {
        config.extraCAFile = extraCA;
    }
    config.automaticChecks = automaticChecks;
    return config;
}

std::shared_ptr<UpdateUserInterface> UpdateEngineFramework::userInterface(
    const platform::UpdaterOptions& options) const {
    // Returns before makeWindows is called, so automation never creates the front end's windows.
    if (!options.interactive) {
        return std::make_shared<UpdateSilentInterface>();
    }
    // The relaunch leaves the old program watching the new build's first start, from outside
    // it: a new build that can't run at all never runs the code that would prove anything.
    UpdateEngineConfig settings = config(false);
    // Copies the log function instead of capturing this, so the watcher can log without reaching
    // back into the framework. Calling an empty std::function would throw, hence the test.
    auto log = [log = log_](const std::string& line) {
        if (log) {
            log(line);
        }
    };
    FirstStartWatch watch(settings, log,
                          FirstStartWatch::Timing{FaultPoint::proofWindow(InstallProof::window)});
    // Everything is captured by value, since this runs long after userInterface has returned. The
    // steps nest: startAfterQuit gets the new executable, spawns the watch right before replacing
    // this process, and the watch holds a callback that starts the previous path with the same
    // arguments.
    auto start = [startAfterQuit = frontEnd_.startAfterQuit, startNow = frontEnd_.startNow,
                  arguments = options.relaunchArguments, watch,
                  previous = settings.executablePath()](const std::string& executable) {
        startAfterQuit(executable, arguments,
                       [=] { watch.spawn([=] { startNow(previous, arguments); }); });
    };
    return std::make_shared<UpdatePrompts>(frontEnd_.makeWindows(), *frontEnd_.alerts,
                                           *frontEnd_.application, std::move(start));
}

std::shared_ptr<platform::UpdaterController> UpdateEngineFramework::makeController(
    std::weak_ptr<platform::UpdaterDelegate> delegate, const platform::UpdaterOptions& options) {
    // The interactive flag decides two things together: whether automatic checks are on, and
    // whether prompts or the silent interface answer the engine.
    return std::make_shared<UpdateEngine>(config(options.interactive), frontEnd_.mainQueue,
                                          userInterface(options), std::move(delegate));
}

void UpdateEngineFramework::settleInstall(const std::vector<std::string>& relaunchArguments,
                                          const std::function<void(const std::string&)>& log) {
    log_ = log;
    UpdateEngineConfig settings = config(false);
    auto proof = std::make_shared<InstallProof>(settings, log);
    // Normal leaves nothing to follow up, RolledBack tries to start the executable again, and only
    // Proving goes on to keep the proof and set the timer.
    switch (proof->settle(static_cast<std::int64_t>(std::time(nullptr)))) {
        case InstallProof::Outcome::Normal:
            return;
        case InstallProof::Outcome::RolledBack:
            frontEnd_.startNow(settings.executablePath(), relaunchArguments);
            return;  // it could not start: this build runs on
        case InstallProof::Outcome::Proving:
            break;
    }
    // This member is what keeps the proof alive after the function returns. The timer takes a weak
    // pointer, so a proof that has been settled and released is not timed out afterwards.
    proof_ = proof;
    std::weak_ptr<InstallProof> weak = proof;
    frontEnd_.mainQueue->asyncAfter(static_cast<double>(InstallProof::window.count()), [weak] {
        if (auto waiting = weak.lock()) {
            waiting->timedOut();
        }
    });
}

void UpdateEngineFramework::pageLoaded() {
    // Emptying proof_ before the call means that a second page load, or a later startHandedOver,
    // finds null and does nothing.
    if (auto proof = std::exchange(proof_, nullptr)) {
        proof->pageLoaded(static_cast<std::int64_t>(std::time(nullptr)));
    }
}

void UpdateEngineFramework::startHandedOver() {
    if (auto proof = std::exchange(proof_, nullptr)) {
        proof->handedOver();
    }
}

}  // namespace qm::updates
