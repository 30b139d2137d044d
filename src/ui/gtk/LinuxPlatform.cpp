#include "ui/gtk/LinuxPlatform.h"

#include "app/LaunchOptions.h"
#include "ui/gtk/FolderBundle.h"
#include "ui/gtk/GLibMainQueue.h"
#include "ui/gtk/GioContentTypes.h"
#include "ui/gtk/GioWorkspace.h"
#include "ui/gtk/NativeAlerts.h"
#include "ui/gtk/NativeApplication.h"
#include "ui/gtk/NativeScreens.h"
#include "ui/gtk/NativeWebView.h"
#include "ui/gtk/NativeWindow.h"
#include "ui/gtk/StandardActions.h"
#include "ui/gtk/StdoutLines.h"
#include "ui/gtk/Syslog.h"
// The engine library defines QM_UPDATE_ENGINE; a build without it keeps the placeholder.
#ifdef QM_UPDATE_ENGINE
#include "ui/gtk/updates/UpdateEngineFramework.h"
#else
#include "ui/gtk/UnavailableUpdateFramework.h"
#endif

namespace qm::gtk {

struct LinuxPlatform::Roles {
    explicit Roles(const std::string& programName)
        : application(programName),
          bundle(FolderBundle::resourcePathOfExecutable()),
          standardActions(application, bundle) {
        application.setStandardActions(&standardActions);
    }

    NativeApplication application;
    NativeScreens screens;
    GLibMainQueue mainQueue;
    NativeAlerts alerts;
    GioWorkspace workspace;
    FolderBundle bundle;
    StdoutLines standardOutput;
    Syslog systemLog;
    GioContentTypes contentTypes;
#ifdef QM_UPDATE_ENGINE
    UpdateEngineFramework updates{application, bundle};
#else
    UnavailableUpdateFramework updates;
#endif
    StandardActions standardActions;
};

LinuxPlatform::LinuxPlatform(int argc, char** argv) : arguments_(argv + 1, argv + argc) {
    roles_ = std::make_unique<Roles>(argc > 0 ? argv[0] : "quillmere");
#ifdef QM_UPDATE_ENGINE
    roles_->updates.setLaunchArguments(arguments_);
#endif
}

LinuxPlatform::~LinuxPlatform() = default;

platform::Application& LinuxPlatform::application() {
    return roles_->application;
}
platform::Screens& LinuxPlatform::screens() {
    return roles_->screens;
}
platform::MainQueue& LinuxPlatform::mainQueue() {
    return roles_->mainQueue;
}
platform::Alerts& LinuxPlatform::alerts() {
    return roles_->alerts;
}
platform::Workspace& LinuxPlatform::workspace() {
    return roles_->workspace;
}
const platform::Bundle& LinuxPlatform::bundle() {
    return roles_->bundle;
}
platform::StandardOutput& LinuxPlatform::standardOutput() {
    return roles_->standardOutput;
}
platform::SystemLog& LinuxPlatform::systemLog() {
    return roles_->systemLog;
}
const platform::ContentTypeRegistry& LinuxPlatform::contentTypeRegistry() {
    return roles_->contentTypes;
}

platform::UpdateFramework& LinuxPlatform::updateFramework() {
    return roles_->updates;
}

std::map<std::string, nlohmann::json> LinuxPlatform::argumentDomain() {
    return LaunchOptions::parseCommandLine(arguments_);
}

std::shared_ptr<platform::Window> LinuxPlatform::makeWindow(platform::Rect contentRect,
                                                            unsigned styleMask) {
    return std::make_shared<NativeWindow>(roles_->application.gtkApplication(), roles_->screens,
                                          contentRect.size, styleMask,
                                          roles_->application.prohibited());
}

std::shared_ptr<platform::WebView> LinuxPlatform::makeWebView(
    const platform::WebViewConfiguration& configuration) {
    NativeApplication* application = &roles_->application;
    return std::make_shared<NativeWebView>(configuration,
                                           [application] { return application->quitting(); });
}

}  // namespace qm::gtk
