#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <webkit/webkit.h>

#include "platform/WebView.h"
#include "ui/gtk/GObjectRef.h"

namespace qm::gtk {

// A WebKitWebView made from the core's configuration, reporting its signals to the core's
// delegates.
class NativeWebView final : public platform::WebView {
  public:
    // `quitting` tells whether the application is ending; the web process then ends with it
    // and that is not a crash to recover from.
    NativeWebView(const platform::WebViewConfiguration& configuration,
                  std::function<bool()> quitting);
    ~NativeWebView() override;

    GtkWidget* widget() const { return GTK_WIDGET(view_.get()); }
    void setWindow(std::weak_ptr<platform::Window> window) { window_ = std::move(window); }

    void addScriptMessageHandlerWithReply(
        std::shared_ptr<platform::ScriptMessageHandlerWithReply> handler,
        const std::string& name) override;
    void setNavigationDelegate(std::weak_ptr<platform::NavigationDelegate> delegate) override;
    void setUIDelegate(std::weak_ptr<platform::UIDelegate> delegate) override;

    void setHidden(bool hidden) override;
    bool isHidden() const override;
    void loadRequest(const platform::URLRequest& request) override;
    std::optional<std::string> url() const override;
    std::shared_ptr<platform::Window> window() const override { return window_.lock(); }

    void evaluateJavaScript(const std::string& script,
                            platform::ScriptCompletion completion) override;
    void callAsyncJavaScript(const std::string& functionBody,
                             platform::ScriptCompletion completion) override;
    void takeSnapshot(platform::SnapshotCompletion completion) override;
    void executeEditingCommand(platform::EditingCommand command) override;

    // What a finished evaluation gave, as the core reads it.
    static platform::ScriptResult resultOf(JSCValue* value, GError* error);

  private:
    struct MessageHandler;

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer self);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                       gpointer self);
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);

    GObjectRef<WebKitWebView> view_;
    GObjectRef<WebKitUserContentManager> contentManager_;
    std::vector<std::unique_ptr<MessageHandler>> messageHandlers_;
    std::vector<std::shared_ptr<platform::URLSchemeHandler>> schemeHandlers_;
    std::weak_ptr<platform::NavigationDelegate> navigationDelegate_;
    std::weak_ptr<platform::UIDelegate> uiDelegate_;
    std::weak_ptr<platform::Window> window_;
    std::function<bool()> quitting_;
    bool loadFailed_ = false;
    guint loadTimeout_ = 0;
};

}  // namespace qm::gtk
