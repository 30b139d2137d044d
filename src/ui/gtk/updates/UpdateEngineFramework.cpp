#include "ui/gtk/updates/UpdateEngineFramework.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/LaunchOptions.h"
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

updates::UpdateEngineConfig UpdateEngineFramework::config(bool automation) const {
    auto text = [this](const char* key) { return bundle_.infoText(key); };
    updates::UpdateEngineConfig config;
    config.feedURL = text(Updater::feedURLKey);
    config.publicKey = text(Updater::publicKeyKey);
    config.applicationId = text("ApplicationId");
    config.applicationName = text("Name").empty() ? "Quillmere" : text("Name");
    config.buildVersion = text("BuildVersion");
    config.displayVersion = text("DisplayVersion");

    // <prefix>/share/quillmere → <prefix>, the folder an install replaces.
    std::error_code error;
    fs::path prefix = fs::canonical(fs::path(bundle_.resourcePath()) / ".." / "..", error);
    if (!error) {
        config.applicationFolder = prefix.string();
    }
    config.cacheFolder = (fs::path(g_get_user_cache_dir()) / "quillmere" / "updates").string();
    config.stateFolder = (fs::path(g_get_user_state_dir()) / "quillmere").string();
    if (const char* extraCA = std::getenv(extraCAVariable)) {
        config.extraCAFile = extraCA;
    }
    config.automaticChecks = !automation;
    return config;
}

std::shared_ptr<platform::UpdaterController> UpdateEngineFramework::makeController(
    std::weak_ptr<platform::UpdaterDelegate> delegate) {
    bool automation = LaunchOptions(LaunchOptions::parseCommandLine(arguments_)).automationMode();
    std::shared_ptr<updates::UpdateUserInterface> userInterface;
    if (automation) {
        userInterface = std::make_shared<UpdateSilentInterface>();
    } else {
        userInterface = std::make_shared<UpdateDialogs>(application_, arguments_);
    }
    return std::make_shared<updates::UpdateEngine>(config(automation),
                                                   std::make_shared<UpdateMainLoop>(),
                                                   std::move(userInterface), std::move(delegate));
}

}  // namespace qm::gtk
