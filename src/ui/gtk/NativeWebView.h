#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <webkit/webkit.h>

#include "platform/WebView.h"
#include "platform/Window.h"
#include "ui/gtk/Holders.h"
#include "ui/gtk/LaunchFocus.h"
#include "ui/gtk/SignalConnection.h"

namespace qm::gtk {

// A WebKitWebView made from the core's configuration, reporting its signals to the core's
// delegates.
class NativeWebView final : public platform::WebView,
                            public std::enable_shared_from_this<NativeWebView> {
  public:
    static std::shared_ptr<NativeWebView> make(const platform::WebViewConfiguration& configuration);
    // The variable of the web process's environment that turns JavaScriptCore's shared memory on.
    static constexpr const char* sharedMemoryVariable = "JSC_useSharedArrayBuffer";
    ~NativeWebView() override;

    GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
    void setWindow(std::weak_ptr<platform::Window> window) { window_ = std::move(window); }
    // What shows before the page paints: its window's own colour, so showing it flashes nothing.
    void setBackgroundColor(platform::Color color);
    // Ends the page's own full screen (requestFullscreen), if it is in it.
    void leaveDocumentFullScreen();

    void addScriptMessageHandlerWithReply(
        std::shared_ptr<platform::ScriptMessageHandlerWithReply> handler,
        const std::string& name) override;
    void setNavigationDelegate(std::weak_ptr<platform::NavigationDelegate> delegate) override;
    void setUIDelegate(std::weak_ptr<platform::UIDelegate> delegate) override;

    void setHidden(bool hidden) override;
    bool isHidden() const override;
    void loadRequest(const platform::URLRequest& request) override;
    void reload() override;
    std::optional<std::string> url() const override;
    std::shared_ptr<platform::Window> window() const override { return window_.lock(); }

    void evaluateJavaScript(const std::string& script,
                            platform::ScriptCompletion completion) override;
    void callAsyncJavaScript(const std::string& functionBody,
                             platform::ScriptCompletion completion) override;
    void takeSnapshot(platform::SnapshotCompletion completion) override;
    void setAcceleratedCompositing(bool on) override;
    void executeEditingCommand(platform::EditingCommand command) override;
    void showInspector() override;
    void setAccessibleName(const std::string& name) override;

    // What a finished evaluation gave, as the core reads it.
    static platform::ScriptResult resultOf(JSCValue* value, GError* error);

  private:
    explicit NativeWebView(const platform::WebViewConfiguration& configuration);
    void connectSignals();
    // The gesture a navigation WebKit calls one may carry: the player's last press, unless a
    // script of the shell ran after it.
    platform::NavigationAction actionOf(WebKitNavigationAction* action,
                                        platform::NavigationAction::Target target) const;

    gboolean onDecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void onLoadChanged(WebKitLoadEvent event);
    void onWebProcessTerminated(WebKitWebProcessTerminationReason reason);
    GtkWidget* onCreate(WebKitNavigationAction* action);
    gboolean onScriptDialog(WebKitScriptDialog* dialog);
    bool decidePermission(WebKitPermissionRequest* request);

    GObjectRef<WebKitWebView> view_;
    GObjectRef<WebKitNetworkSession> session_;
    GObjectRef<WebKitUserContentManager> contentManager_;
    std::vector<std::shared_ptr<platform::ScriptMessageHandlerWithReply>> messageHandlers_;
    std::vector<SignalConnection> connections_;
    std::weak_ptr<platform::NavigationDelegate> navigationDelegate_;
    std::weak_ptr<platform::UIDelegate> uiDelegate_;
    std::weak_ptr<platform::Window> window_;
    std::unique_ptr<LaunchFocus> launchFocus_;
    const bool developerExtras_;
    bool hidden_ = false;
    bool loadFailed_ = false;
    bool loadCommitted_ = false;
    // The player's presses (buttons, keys, touches) in the view, on the main queue's clock.
    struct Presses {
        std::uint64_t count = 0;
        // When the last press came: what a permission request is asked within.
        std::optional<double> pressedAt;
        // When the last press, or its release, came: what a gesture is timed from, since a
        // click acts when the button comes up.
        double actedAt = 0;
        // Whether the shell has run a script in the page since the last press: WebKit counts
        // each one as a gesture, so the press no longer tells what the player did.
        bool spent = false;
    };
    Presses presses_;
    // Each load request starts a new wait for its answer; an older wait finds a newer number.
    std::uint64_t loadRequests_ = 0;
};

}  // namespace qm::gtk
