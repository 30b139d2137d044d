/*
 * Gathers the platform's services behind one abstract class, so the core can use them without
 * naming a front end. The accessors lend references that the caller doesn't own, while the two
 * make methods hand out shared pointers. A window and a web view are made separately and joined by
 * Window::setContentView.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/Alerts.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/ContentTypeRegistry.h"
#include "platform/FolderWatcher.h"
#include "platform/Graphics.h"
#include "platform/MainQueue.h"
#include "platform/Output.h"
#include "platform/ScreenReaders.h"
#include "platform/Screens.h"
#include "platform/UpdateFramework.h"
#include "platform/WebView.h"
#include "platform/Window.h"
#include "platform/Workspace.h"

namespace qm::platform {

// Every platform role the core calls, in one place. It outlives everything the core makes.
class Platform {
  public:
    virtual ~Platform() = default;

    // What the page finds in window.__shellPlatform ("linux", say).
    virtual std::string platformText() const = 0;

    virtual Application& application() = 0;
    virtual Screens& screens() = 0;
    virtual MainQueue& mainQueue() = 0;
    virtual Alerts& alerts() = 0;
    virtual Workspace& workspace() = 0;
    virtual const Bundle& bundle() = 0;
    virtual StandardOutput& standardOutput() = 0;
    virtual SystemLog& systemLog() = 0;
    virtual const ContentTypeRegistry& contentTypeRegistry() = 0;
    virtual UpdateFramework& updateFramework() = 0;
    virtual FolderWatcher& folderWatcher() = 0;
    virtual Graphics& graphics() = 0;
    virtual ScreenReaders& screenReaders() = 0;

    // The style mask is StyleMask bits joined with OR: titled, closable and resizable give 1 + 2 +
    // 8 = 11.
    virtual std::shared_ptr<Window> makeWindow(Rect contentRect, unsigned styleMask) = 0;
    // Scheme handlers and user scripts must be complete in the configuration, since WebView has no
    // call to add them later; compositing can still change through setAcceleratedCompositing.
    virtual std::shared_ptr<WebView> makeWebView(const WebViewConfiguration& configuration) = 0;
};

}  // namespace qm::platform
