/*
 * Builds the GTK side of the platform interfaces in one heap-allocated Roles object and hands out
 * references into it. The accessors return the same object on each call, so what they return is
 * valid only while this LinuxPlatform lives. Windows and web views are different: each call makes
 * a new one, shared with the caller. A compile-time switch picks the update framework, and the
 * rest of the code is the same for both builds.
 */
#include "ui/gtk/LinuxPlatform.h"

#include "ui/gtk/EglGraphics.h"
#include "ui/gtk/FolderBundle.h"
#include "ui/gtk/GLibMainQueue.h"
#include "ui/gtk/GioContentTypes.h"
#include "ui/gtk/GioFolderWatcher.h"
#include "ui/gtk/GioWorkspace.h"
#include "ui/gtk/NativeAlerts.h"
#include "ui/gtk/NativeApplication.h"
#include "ui/gtk/NativeScreenReaders.h"
#include "ui/gtk/NativeScreens.h"
#include "ui/gtk/NativeWebView.h"
#include "ui/gtk/NativeWindow.h"
#include "ui/gtk/StdoutLines.h"
#include "ui/gtk/Syslog.h"
// The engine library defines QM_UPDATE_ENGINE; a build without it keeps the placeholder.
#ifdef QM_UPDATE_ENGINE
#include <glib.h>

#include "ui/gtk/UpdateDialogs.h"
#include "ui/gtk/UpdateRelauncher.h"
#include "updates/UpdateEngineFramework.h"
#else
#include "ui/gtk/UnavailableUpdateFramework.h"
#endif

namespace qm::gtk {

// Each role made once; the bundle first, since the application and the updates read it.
struct LinuxPlatform::Roles {
    explicit Roles(std::string programName)
        : bundle(FolderBundle::resourcePathOfExecutable()),
          application(std::move(programName), bundle) {}

    FolderBundle bundle;
    NativeApplication application;
    NativeScreens screens;
    GLibMainQueue mainQueue;
    NativeAlerts alerts;
    GioWorkspace workspace;
    StdoutLines standardOutput;
    Syslog systemLog;
    GioContentTypes contentTypes;
    GioFolderWatcher folderWatcher;
    EglGraphics graphics;
    NativeScreenReaders screenReaders;
#ifdef QM_UPDATE_ENGINE
    // This initializer runs updateFrontEnd(), which takes the addresses of application and alerts,
    // so it must stay declared below them. Members are destroyed in reverse order, so updates also
    // goes before the objects it points to.
    updates::UpdateEngineFramework updates{bundle, updateFrontEnd()};

    updates::UpdateFrontEnd updateFrontEnd() {
        updates::UpdateFrontEnd frontEnd;
        // A second queue object, but it posts to the same default main context as mainQueue, so
        // work from both runs on one loop.
        frontEnd.mainQueue = std::make_shared<GLibMainQueue>();
        frontEnd.application = &application;
        frontEnd.alerts = &alerts;
        // The closures hold this plain pointer and don't keep the application alive; they may be
        // called only while Roles exists.
        NativeApplication* app = &application;
        frontEnd.makeWindows = [app] { return std::make_shared<UpdateDialogs>(*app); };
        frontEnd.startAfterQuit = [app](const std::string& executable,
                                        const std::vector<std::string>& arguments,
                                        const std::function<void()>& beforeStart) {
            UpdateRelauncher::startAfterMainLoop(*app, executable, arguments, beforeStart);
        };
        frontEnd.startNow = &UpdateRelauncher::exec;
        frontEnd.userCacheFolder = g_get_user_cache_dir();
        frontEnd.userStateFolder = g_get_user_state_dir();
        return frontEnd;
    }
#else
    // It has the same member name as the real engine, so updateFramework() compiles unchanged in
    // either build.
    UnavailableUpdateFramework updates;
#endif
};

LinuxPlatform::LinuxPlatform(std::string programName)
    : roles_(std::make_unique<Roles>(std::move(programName))) {}

// Defined here because unique_ptr needs the complete Roles type to delete it, and the header can't
// supply that.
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
platform::FolderWatcher& LinuxPlatform::folderWatcher() {
    return roles_->folderWatcher;
}
platform::Graphics& LinuxPlatform::graphics() {
    return roles_->graphics;
}
platform::ScreenReaders& LinuxPlatform::screenReaders() {
    return roles_->screenReaders;
}

std::shared_ptr<platform::Window> LinuxPlatform::makeWindow(platform::Rect contentRect,
                                                            unsigned styleMask) {
    // Only the size of contentRect is passed on; its origin is dropped, so a rectangle at (100,
    // 50) and one at (0, 0) of equal size ask for the same window.
    return std::make_shared<NativeWindow>(roles_->application.gtkApplication(), roles_->screens,
                                          contentRect.size, styleMask,
                                          roles_->application.keepsInBackground());
}

std::shared_ptr<platform::WebView> LinuxPlatform::makeWebView(
    const platform::WebViewConfiguration& configuration) {
    return NativeWebView::make(configuration);
}

}  // namespace qm::gtk
