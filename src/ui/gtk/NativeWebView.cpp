#include "ui/gtk/NativeWebView.h"

#include <glib/gstdio.h>

#include <string>

#include "ui/gtk/SchemeTaskAdapter.h"

namespace qm::gtk {

namespace {

std::string userFolder(const char* base) {
    GCharPtr path(g_build_filename(base, "quillmere", nullptr));
    return path.get();
}

// The persistent store of localStorage, IndexedDB and the cache, in the user's XDG folders.
WebKitNetworkSession* makeSession(bool persistent) {
    if (!persistent) {
        return webkit_network_session_new_ephemeral();
    }
    std::string data = userFolder(g_get_user_data_dir());
    std::string cache = userFolder(g_get_user_cache_dir());
    return webkit_network_session_new(data.c_str(), cache.c_str());
}

class PngImage final : public platform::Image {
  public:
    explicit PngImage(GdkTexture* texture) : texture_(GObjectRef<GdkTexture>::adopt(texture)) {}
    std::optional<std::vector<std::uint8_t>> pngRepresentation() const override {
        GBytesRef bytes(gdk_texture_save_to_png_bytes(texture_.get()));
        if (bytes.get() == nullptr) {
            return std::nullopt;
        }
        gsize size = 0;
        auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), &size));
        return std::vector<std::uint8_t>(data, data + size);
    }

  private:
    GObjectRef<GdkTexture> texture_;
};

platform::NavigationAction actionOf(WebKitNavigationAction* action,
                                    platform::NavigationAction::Target target) {
    platform::NavigationAction result;
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri != nullptr && *uri != '\0') {
        result.url = uri;
    }
    result.target = target;
    result.userInitiated =
        webkit_navigation_action_is_user_gesture(action) ||
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    return result;
}

void finishScript(GObject* source, GAsyncResult* result, gpointer data, bool async) {
    std::unique_ptr<platform::ScriptCompletion> completion(
        static_cast<platform::ScriptCompletion*>(data));
    GErrorPtr error;
    JSCValue* value = async ? webkit_web_view_call_async_javascript_function_finish(
                                  WEBKIT_WEB_VIEW(source), result, error.out())
                            : webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                         result, error.out());
    auto owned = GObjectRef<JSCValue>::adopt(value);
    platform::ScriptResult outcome = NativeWebView::resultOf(owned.get(), error.get());
    if (*completion) {
        (*completion)(outcome);
    }
}

}  // namespace

// Keeps the core's handler for one message name and answers the page through its reply.
struct NativeWebView::MessageHandler {
    std::shared_ptr<platform::ScriptMessageHandlerWithReply> handler;

    static gboolean onMessage(WebKitUserContentManager*, JSCValue* value,
                              WebKitScriptMessageReply* reply, gpointer data) {
        platform::ScriptMessage message;
        if (value != nullptr && jsc_value_is_string(value)) {
            GCharPtr text(jsc_value_to_string(value));
            message.bodyText = std::string(text.get());
        }
        auto context = GObjectRef<JSCContext>::retain(jsc_value_get_context(value));
        webkit_script_message_reply_ref(reply);
        auto answered = std::make_shared<bool>(false);
        static_cast<MessageHandler*>(data)->handler->didReceiveScriptMessage(
            message, [reply, context, answered](std::optional<std::string> result,
                                                std::optional<std::string> error) {
                if (*answered) {
                    return;
                }
                *answered = true;
                if (error) {
                    webkit_script_message_reply_return_error_message(reply, error->c_str());
                } else {
                    auto answer = GObjectRef<JSCValue>::adopt(
                        result ? jsc_value_new_string(context.get(), result->c_str())
                               : jsc_value_new_undefined(context.get()));
                    webkit_script_message_reply_return_value(reply, answer.get());
                }
                webkit_script_message_reply_unref(reply);
            });
        return TRUE;
    }
};

NativeWebView::NativeWebView(const platform::WebViewConfiguration& configuration,
                             std::function<bool()> quitting)
    : quitting_(std::move(quitting)) {
    auto context = GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new());
    for (const auto& [scheme, handler] : configuration.urlSchemeHandlers) {
        SchemeTaskAdapter::registerScheme(context.get(), scheme, handler);
    }
    auto session = GObjectRef<WebKitNetworkSession>::adopt(
        makeSession(configuration.usesPersistentDefaultDataStore));
    contentManager_ =
        GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    for (const platform::UserScript& script : configuration.userScripts) {
        WebKitUserScript* userScript =
            webkit_user_script_new(script.source.c_str(),
                                   script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                           : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   script.injectionTime == platform::InjectionTime::AtDocumentStart
                                       ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                       : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
                                   nullptr, nullptr);
        webkit_user_content_manager_add_script(contentManager_.get(), userScript);
        webkit_user_script_unref(userScript);
    }
    auto policies =
        GObjectRef<WebKitWebsitePolicies>::adopt(webkit_website_policies_new_with_policies(
            "autoplay",
            configuration.mediaRequiresUserAction ? WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND
                                                  : WEBKIT_AUTOPLAY_ALLOW,
            nullptr));

    view_ = GObjectRef<WebKitWebView>::retain(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "network-session",
                     session.get(), "user-content-manager", contentManager_.get(),
                     "website-policies", policies.get(), nullptr)));

    WebKitWebView* view = view_.get();
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), this);
}

NativeWebView::~NativeWebView() {
    if (loadTimeout_ != 0) {
        g_source_remove(loadTimeout_);
    }
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    for (const auto& handler : messageHandlers_) {
        g_signal_handlers_disconnect_by_data(contentManager_.get(), handler.get());
    }
}

void NativeWebView::addScriptMessageHandlerWithReply(
    std::shared_ptr<platform::ScriptMessageHandlerWithReply> handler, const std::string& name) {
    auto holder = std::make_unique<MessageHandler>(MessageHandler{std::move(handler)});
    std::string signal = "script-message-with-reply-received::" + name;
    g_signal_connect(contentManager_.get(), signal.c_str(), G_CALLBACK(MessageHandler::onMessage),
                     holder.get());
    webkit_user_content_manager_register_script_message_handler_with_reply(contentManager_.get(),
                                                                           name.c_str(), nullptr);
    messageHandlers_.push_back(std::move(holder));
}

void NativeWebView::setNavigationDelegate(std::weak_ptr<platform::NavigationDelegate> delegate) {
    navigationDelegate_ = std::move(delegate);
}

void NativeWebView::setUIDelegate(std::weak_ptr<platform::UIDelegate> delegate) {
    uiDelegate_ = std::move(delegate);
}

void NativeWebView::setHidden(bool hidden) {
    gtk_widget_set_visible(widget(), hidden ? FALSE : TRUE);
}

bool NativeWebView::isHidden() const {
    return gtk_widget_get_visible(widget()) == FALSE;
}

void NativeWebView::loadRequest(const platform::URLRequest& request) {
    auto uriRequest =
        GObjectRef<WebKitURIRequest>::adopt(webkit_uri_request_new(request.url.c_str()));
    webkit_web_view_load_request(view_.get(), uriRequest.get());
    // WebKitGTK requests have no time-out of their own: stop a load that has not been
    // answered in time, which then fails like a timed-out request.
    if (loadTimeout_ != 0) {
        g_source_remove(loadTimeout_);
    }
    loadTimeout_ = g_timeout_add(
        static_cast<guint>(request.timeoutInterval * 1000),
        [](gpointer data) -> gboolean {
            auto* self = static_cast<NativeWebView*>(data);
            self->loadTimeout_ = 0;
            webkit_web_view_stop_loading(self->view_.get());
            return G_SOURCE_REMOVE;
        },
        this);
}

std::optional<std::string> NativeWebView::url() const {
    const char* uri = webkit_web_view_get_uri(view_.get());
    if (uri == nullptr || *uri == '\0') {
        return std::nullopt;
    }
    return std::string(uri);
}

platform::ScriptResult NativeWebView::resultOf(JSCValue* value, GError* error) {
    if (error != nullptr) {
        return platform::ScriptResult::error(error->message);
    }
    if (value == nullptr || jsc_value_is_undefined(value)) {
        return platform::ScriptResult::undefined();
    }
    GCharPtr json(jsc_value_to_json(value, 0));
    // Reading the value as text can throw in the page (a Symbol, say); that leaves it empty.
    GCharPtr text(jsc_value_to_string(value));
    jsc_context_clear_exception(jsc_value_get_context(value));
    return platform::ScriptResult::value(
        json ? std::optional<std::string>(json.get()) : std::nullopt, text ? text.get() : "");
}

void NativeWebView::evaluateJavaScript(const std::string& script,
                                       platform::ScriptCompletion completion) {
    webkit_web_view_evaluate_javascript(
        view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            finishScript(source, result, data, false);
        },
        new platform::ScriptCompletion(std::move(completion)));
}

void NativeWebView::callAsyncJavaScript(const std::string& functionBody,
                                        platform::ScriptCompletion completion) {
    webkit_web_view_call_async_javascript_function(
        view_.get(), functionBody.c_str(), static_cast<gssize>(functionBody.size()), nullptr,
        nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            finishScript(source, result, data, true);
        },
        new platform::ScriptCompletion(std::move(completion)));
}

void NativeWebView::takeSnapshot(platform::SnapshotCompletion completion) {
    webkit_web_view_get_snapshot(
        view_.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<platform::SnapshotCompletion> done(
                static_cast<platform::SnapshotCompletion*>(data));
            GErrorPtr error;
            GdkTexture* texture =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, error.out());
            std::shared_ptr<platform::Image> image;
            if (texture != nullptr) {
                image = std::make_shared<PngImage>(texture);
            }
            (*done)(image, error ? std::optional<std::string>(error.message()) : std::nullopt);
        },
        new platform::SnapshotCompletion(std::move(completion)));
}

void NativeWebView::executeEditingCommand(platform::EditingCommand command) {
    const char* name = WEBKIT_EDITING_COMMAND_UNDO;
    switch (command) {
        case platform::EditingCommand::Undo:
            name = WEBKIT_EDITING_COMMAND_UNDO;
            break;
        case platform::EditingCommand::Redo:
            name = WEBKIT_EDITING_COMMAND_REDO;
            break;
        case platform::EditingCommand::Cut:
            name = WEBKIT_EDITING_COMMAND_CUT;
            break;
        case platform::EditingCommand::Copy:
            name = WEBKIT_EDITING_COMMAND_COPY;
            break;
        case platform::EditingCommand::Paste:
            name = WEBKIT_EDITING_COMMAND_PASTE;
            break;
        case platform::EditingCommand::SelectAll:
            name = WEBKIT_EDITING_COMMAND_SELECT_ALL;
            break;
    }
    webkit_web_view_execute_editing_command(view_.get(), name);
}

gboolean NativeWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer data) {
    using Target = platform::NavigationAction::Target;
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    auto delegate = static_cast<NativeWebView*>(data)->navigationDelegate_.lock();
    if (!delegate) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    // WebKitGTK does not say which frame a navigation is for.
    Target target = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? Target::NewWindow
                                                                          : Target::UnknownFrame;
    if (delegate->decidePolicyForNavigationAction(actionOf(action, target)) ==
        platform::NavigationPolicy::Allow) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

void NativeWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<NativeWebView*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        self->loadFailed_ = false;
    }
    if (event == WEBKIT_LOAD_COMMITTED && self->loadTimeout_ != 0) {
        g_source_remove(self->loadTimeout_);
        self->loadTimeout_ = 0;
    }
    // A failed load also ends in "finished"; only a load that succeeded counts.
    if (event == WEBKIT_LOAD_FINISHED && !self->loadFailed_) {
        if (auto delegate = self->navigationDelegate_.lock()) {
            delegate->didFinishNavigation();
        }
    }
}

gboolean NativeWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError*,
                                     gpointer data) {
    static_cast<NativeWebView*>(data)->loadFailed_ = true;
    return FALSE;
}

void NativeWebView::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                           gpointer data) {
    auto* self = static_cast<NativeWebView*>(data);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || self->quitting_()) {
        return;
    }
    if (auto delegate = self->navigationDelegate_.lock()) {
        delegate->webContentProcessDidTerminate();
    }
}

GtkWidget* NativeWebView::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    if (auto delegate = static_cast<NativeWebView*>(data)->uiDelegate_.lock()) {
        delegate->createWebView(actionOf(action, platform::NavigationAction::Target::NewWindow));
    }
    return nullptr;  // never a second window or web view
}

gboolean NativeWebView::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto delegate = static_cast<NativeWebView*>(data)->uiDelegate_.lock();
    WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (!delegate || (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)) {
        return FALSE;  // prompts and the like keep WebKit's own handling
    }
    std::string message = webkit_script_dialog_get_message(dialog);
    webkit_script_dialog_ref(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
        delegate->runJavaScriptAlertPanel(message, [dialog] {
            webkit_script_dialog_close(dialog);
            webkit_script_dialog_unref(dialog);
        });
    } else {
        delegate->runJavaScriptConfirmPanel(message, [dialog](bool confirmed) {
            webkit_script_dialog_confirm_set_confirmed(dialog, confirmed);
            webkit_script_dialog_close(dialog);
            webkit_script_dialog_unref(dialog);
        });
    }
    return TRUE;
}

}  // namespace qm::gtk
