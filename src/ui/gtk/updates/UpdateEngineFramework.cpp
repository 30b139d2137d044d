#include "ui/gtk/updates/UpdateEngineFramework.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/ApplicationFolder.h"
#include "ui/gtk/updates/UpdateDialogs.h"
#include "ui/gtk/updates/UpdateMainLoop.h"
#include "ui/gtk/updates/UpdateSilentInterface.h"
#include "updates/Updater.h"
#include "updates/engine/UpdateEngine.h"

namespace qm::gtk {

namespace fs = std::filesystem;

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
    fs::path folder = fs::canonical(ApplicationFolder::ofResources(bundle_.resourcePath()), error);
    if (!error) {
        config.applicationFolder = folder.string();
    }
    fs::path name(ApplicationFolder::userFolderName());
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

}  // namespace qm::gtk
