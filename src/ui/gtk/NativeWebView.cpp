#include "ui/gtk/NativeWebView.h"

#include <glib/gstdio.h>

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ApplicationFolder.h"
#include "ui/gtk/Accessibility.h"
#include "ui/gtk/AnswerOnce.h"
#include "ui/gtk/GLibMainQueue.h"
#include "ui/gtk/PageMessageText.h"
#include "ui/gtk/SchemeTaskAdapter.h"

namespace qm::gtk {

namespace {

using ScriptReplyRef = Ref<WebKitScriptMessageReply, webkit_script_message_reply_ref,
                           webkit_script_message_reply_unref>;
using ScriptDialogRef =
    Ref<WebKitScriptDialog, webkit_script_dialog_ref, webkit_script_dialog_unref>;
using UserScriptRef = Ref<WebKitUserScript, webkit_user_script_ref, webkit_user_script_unref>;
using FeatureListRef = Ref<WebKitFeatureList, webkit_feature_list_ref, webkit_feature_list_unref>;

// The engine's features that make navigator.storage (with its estimate) and the origin-private
// file system, written through writable streams, which the engine builds on access handles.
constexpr const char* storageFeatures[] = {"StorageAPI", "StorageAPIEstimate", "FileSystem",
                                           "AccessHandle", "FileSystemWritableStream"};

// What a permission request asks for, in words for a diagnostic line.
std::string permissionName(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
        return "reading the clipboard";
    }
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        return "the player's location";
    }
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        return "notifications";
    }
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        return "the camera or the microphone";
    }
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
        return "locking the pointer";
    }
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
        return "the list of media devices";
    }
    if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) {
        return "protected media";
    }
    return G_OBJECT_TYPE_NAME(request);
}

void enableFeatures(WebKitSettings* settings, std::span<const char* const> identifiers) {
    auto features = FeatureListRef::adopt(webkit_settings_get_all_features());
    for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
        std::string_view identifier = webkit_feature_get_identifier(feature);
        for (const char* wanted : identifiers) {
            if (identifier == wanted) {
                webkit_settings_set_feature_enabled(settings, feature, TRUE);
            }
        }
    }
}

std::string userFolder(const char* base, const std::string& subfolder) {
    GFree<char> path(g_build_filename(base,
                                      std::string(ApplicationFolder::userFolderName()).c_str(),
                                      subfolder.c_str(), nullptr));
    return path.get();
}

// The persistent store of localStorage, IndexedDB and the cache, in the user's XDG folders.
WebKitNetworkSession* makeSession(bool persistent, const std::string& subfolder) {
    if (!persistent) {
        return webkit_network_session_new_ephemeral();
    }
    std::string data = userFolder(g_get_user_data_dir(), subfolder);
    std::string cache = userFolder(g_get_user_cache_dir(), subfolder);
    return webkit_network_session_new(data.c_str(), cache.c_str());
}

class PngImage final : public platform::Image {
  public:
    explicit PngImage(GdkTexture* texture) : texture_(GObjectRef<GdkTexture>::adopt(texture)) {}
    std::optional<std::vector<std::uint8_t>> pngRepresentation() const override {
        auto bytes = GBytesRef::adopt(gdk_texture_save_to_png_bytes(texture_.get()));
        if (!bytes) {
            return std::nullopt;
        }
        gsize size = 0;
        auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes.get(), &size));
        return std::vector<std::uint8_t>(data, data + size);
    }

  private:
    GObjectRef<GdkTexture> texture_;
};

// A completion handed through GIO's asynchronous calls as their user data. GIO always calls
// back, also when a call fails or is cancelled, and the callback takes it over from there.
template <typename Completion>
gpointer handOver(Completion completion) {
    return new Completion(std::move(completion));
}
template <typename Completion>
std::unique_ptr<Completion> takeBack(gpointer data) {
    return std::unique_ptr<Completion>(static_cast<Completion*>(data));
}

void finishScript(GObject* source, GAsyncResult* result, gpointer data, bool async) {
    auto completion = takeBack<platform::ScriptCompletion>(data);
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

// The page's promise for a message it posted. Answered once by the core's reply; a reply that
// is dropped unanswered still settles it, with no value, as a failed message would.
platform::ScriptReply replyTo(WebKitScriptMessageReply* webkitReply, JSCContext* context) {
    auto reply = ScriptReplyRef::retain(webkitReply);
    auto scriptContext = GObjectRef<JSCContext>::retain(context);
    auto answer =
        std::make_shared<AnswerOnce<std::optional<std::string>, std::optional<std::string>>>(
            [reply, scriptContext](std::optional<std::string> result,
                                   std::optional<std::string> error) {
                if (error) {
                    webkit_script_message_reply_return_error_message(reply.get(), error->c_str());
                    return;
                }
                auto value = GObjectRef<JSCValue>::adopt(
                    result ? jsc_value_new_string(scriptContext.get(), result->c_str())
                           : jsc_value_new_undefined(scriptContext.get()));
                webkit_script_message_reply_return_value(reply.get(), value.get());
            },
            std::nullopt, std::nullopt);
    return [answer](std::optional<std::string> result, std::optional<std::string> error) {
        (*answer)(std::move(result), std::move(error));
    };
}

// The player's languages, as the locale gives them ("fr_FR", "fr"), for navigator.language and
// Accept-Language. The sandboxed web process can't always read the locale itself (one made
// under LOCPATH or in the user's own folder), and would say "en-US"; under C nothing is told
// and WebKit says "en-US" as before.
void tellLanguages(WebKitWebContext* context) {
    std::vector<std::string> names;
    for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
        std::string_view language(*name);
        if (language != "C" && language != "POSIX" &&
            language.find_first_of(".@") == std::string_view::npos) {
            names.emplace_back(language);
        }
    }
    if (names.empty()) {
        return;
    }
    std::vector<const gchar*> list;
    for (const std::string& name : names) {
        list.push_back(name.c_str());
    }
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context, list.data());
}

}  // namespace

std::shared_ptr<NativeWebView> NativeWebView::make(
    const platform::WebViewConfiguration& configuration) {
    std::shared_ptr<NativeWebView> view(new NativeWebView(configuration));
    view->connectSignals();
    return view;
}

NativeWebView::NativeWebView(const platform::WebViewConfiguration& configuration)
    : developerExtras_(configuration.developerExtras) {
    if (configuration.sharedMemory) {
        // JavaScriptCore reads its options from the web process's environment, which the
        // engine hands on when it starts that process for the first load, after this.
        g_setenv(sharedMemoryVariable, "1", TRUE);
    }
    auto context = GObjectRef<WebKitWebContext>::adopt(webkit_web_context_new());
    tellLanguages(context.get());
    for (const auto& [scheme, handler] : configuration.urlSchemeHandlers) {
        SchemeTaskAdapter::registerScheme(context.get(), scheme, handler);
    }
    session_ = GObjectRef<WebKitNetworkSession>::adopt(makeSession(
        configuration.usesPersistentDefaultDataStore, configuration.dataStoreSubfolder));
    contentManager_ =
        GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    for (const platform::UserScript& script : configuration.userScripts) {
        auto userScript = UserScriptRef::adopt(
            webkit_user_script_new(script.source.c_str(),
                                   script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                           : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   script.injectionTime == platform::InjectionTime::AtDocumentStart
                                       ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                       : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
                                   nullptr, nullptr));
        webkit_user_content_manager_add_script(contentManager_.get(), userScript.get());
    }
    auto policies =
        GObjectRef<WebKitWebsitePolicies>::adopt(webkit_website_policies_new_with_policies(
            "autoplay",
            configuration.mediaRequiresUserAction ? WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND
                                                  : WEBKIT_AUTOPLAY_ALLOW,
            nullptr));
    auto settings = GObjectRef<WebKitSettings>::adopt(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), configuration.developerExtras);
    if (!configuration.acceleratedCompositing) {
        webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    webkit_settings_set_enable_fullscreen(settings.get(), configuration.fullScreen);
    if (configuration.storageAPI) {
        enableFeatures(settings.get(), storageFeatures);
    }

    // A new widget is floating until something sinks it; this holder is its first owner.
    view_ = sinkFloating(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "network-session",
                     session_.get(), "user-content-manager", contentManager_.get(),
                     "website-policies", policies.get(), "settings", settings.get(), nullptr)));
}

void NativeWebView::connectSignals() {
    // Each handler reaches this object through a weak reference: a signal that comes while it
    // is being destroyed finds nothing to do.
    std::weak_ptr<NativeWebView> weak = weak_from_this();
    WebKitWebView* view = view_.get();
    connections_.push_back(
        connect<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
            view, "decide-policy",
            [weak](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
                auto self = weak.lock();
                return self ? self->onDecidePolicy(decision, type) : FALSE;
            }));
    connections_.push_back(connect<void(WebKitWebView*, WebKitLoadEvent)>(
        view, "load-changed", [weak](WebKitWebView*, WebKitLoadEvent event) {
            if (auto self = weak.lock()) {
                self->onLoadChanged(event);
            }
        }));
    connections_.push_back(connect<gboolean(WebKitWebView*, WebKitLoadEvent, char*, GError*)>(
        view, "load-failed", [weak](WebKitWebView*, WebKitLoadEvent, char*, GError*) {
            if (auto self = weak.lock()) {
                self->loadFailed_ = true;
            }
            return FALSE;
        }));
    connections_.push_back(connect<void(WebKitWebView*, WebKitWebProcessTerminationReason)>(
        view, "web-process-terminated",
        [weak](WebKitWebView*, WebKitWebProcessTerminationReason reason) {
            if (auto self = weak.lock()) {
                self->onWebProcessTerminated(reason);
            }
        }));
    connections_.push_back(connect<GtkWidget*(WebKitWebView*, WebKitNavigationAction*)>(
        view, "create", [weak](WebKitWebView*, WebKitNavigationAction* action) -> GtkWidget* {
            auto self = weak.lock();
            return self ? self->onCreate(action) : nullptr;
        }));
    connections_.push_back(connect<gboolean(WebKitWebView*, WebKitScriptDialog*)>(
        view, "script-dialog", [weak](WebKitWebView*, WebKitScriptDialog* dialog) {
            auto self = weak.lock();
            return self ? self->onScriptDialog(dialog) : FALSE;
        }));
    // A game has no downloads: each one is cancelled as it starts, before it has a file.
    connections_.push_back(connect<void(WebKitNetworkSession*, WebKitDownload*)>(
        session_.get(), "download-started",
        [weak](WebKitNetworkSession*, WebKitDownload* download) {
            webkit_download_cancel(download);
            WebKitURIRequest* request = webkit_download_get_request(download);
            const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
            auto self = weak.lock();
            auto delegate = self ? self->navigationDelegate_.lock() : nullptr;
            if (delegate) {
                delegate->downloadRefused(uri != nullptr && *uri != '\0'
                                              ? std::optional<std::string>(uri)
                                              : std::nullopt);
            }
        }));
    // Counts the player's presses before the page sees them, to number the gestures that
    // navigations come from.
    GtkEventController* presses = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(presses, GTK_PHASE_CAPTURE);
    connections_.push_back(connect<gboolean(GtkEventControllerLegacy*, GdkEvent*)>(
        GTK_EVENT_CONTROLLER_LEGACY(presses), "event",
        [weak](GtkEventControllerLegacy*, GdkEvent* event) {
            GdkEventType type = gdk_event_get_event_type(event);
            auto self = weak.lock();
            if (!self) {
                return FALSE;
            }
            Presses& presses = self->presses_;
            if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS || type == GDK_TOUCH_BEGIN) {
                ++presses.count;
                presses.pressedAt = GLibMainQueue{}.now();
                presses.actedAt = *presses.pressedAt;
                presses.spent = false;
            } else if (type == GDK_BUTTON_RELEASE || type == GDK_KEY_RELEASE ||
                       type == GDK_TOUCH_END) {
                // A click acts when the button comes up, however long it was held.
                presses.actedAt = GLibMainQueue{}.now();
            }
            return FALSE;
        }));
    // The view takes over the controller.
    gtk_widget_add_controller(GTK_WIDGET(view), presses);
    launchFocus_ = std::make_unique<LaunchFocus>(GTK_WIDGET(view));
    connections_.push_back(connect<gboolean(WebKitWebView*)>(
        view, "enter-fullscreen", [weak](WebKitWebView*) -> gboolean {
            // Only a page that may go full screen gets here. The window goes first, so it can
            // grow to the monitor; the engine then puts the page's element in it.
            auto self = weak.lock();
            if (auto window = self ? self->window_.lock() : nullptr) {
                window->setFullScreen(true);
            }
            return FALSE;
        }));
    connections_.push_back(
        connect<gboolean(WebKitWebView*)>(view, "leave-fullscreen", [weak](WebKitWebView*) {
            auto self = weak.lock();
            if (auto window = self ? self->window_.lock() : nullptr) {
                window->setFullScreen(false);
            }
            return FALSE;
        }));
    connections_.push_back(connect<gboolean(WebKitWebView*, WebKitPermissionRequest*)>(
        view, "permission-request", [weak](WebKitWebView*, WebKitPermissionRequest* request) {
            auto self = weak.lock();
            if (!self || !self->decidePermission(request)) {
                webkit_permission_request_deny(request);
            } else {
                webkit_permission_request_allow(request);
            }
            return TRUE;
        }));
    // A game has no context menu; with the developer tools it keeps WebKit's, which offers
    // "Inspect Element".
    bool developerExtras = developerExtras_;
    connections_.push_back(
        connect<gboolean(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*)>(
            view, "context-menu",
            [developerExtras](WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*) {
                return developerExtras ? FALSE : TRUE;
            }));
}

NativeWebView::~NativeWebView() = default;

void NativeWebView::addScriptMessageHandlerWithReply(
    std::shared_ptr<platform::ScriptMessageHandlerWithReply> handler, const std::string& name) {
    std::weak_ptr<platform::ScriptMessageHandlerWithReply> weak = handler;
    connections_.push_back(
        connect<gboolean(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*)>(
            contentManager_.get(), ("script-message-with-reply-received::" + name).c_str(),
            [weak](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply) {
                // Nothing of the text is read here: the core reads it when and if it chooses.
                auto answer = replyTo(reply, jsc_value_get_context(value));
                if (auto receiver = weak.lock()) {
                    receiver->didReceiveScriptMessage(std::make_shared<PageMessageText>(value),
                                                      std::move(answer));
                }
                return TRUE;
            }));
    webkit_user_content_manager_register_script_message_handler_with_reply(contentManager_.get(),
                                                                           name.c_str(), nullptr);
    messageHandlers_.push_back(std::move(handler));
}

void NativeWebView::setNavigationDelegate(std::weak_ptr<platform::NavigationDelegate> delegate) {
    navigationDelegate_ = std::move(delegate);
}

void NativeWebView::setUIDelegate(std::weak_ptr<platform::UIDelegate> delegate) {
    uiDelegate_ = std::move(delegate);
}

void NativeWebView::setHidden(bool hidden) {
    // Hidden, it is drawn fully transparent and takes no input, so its window's background shows.
    // Taking it out of the window instead (unmapping it) would make WebKit hold the page back
    // and catch up when it is shown, which costs the web process more time and memory.
    hidden_ = hidden;
    gtk_widget_set_opacity(widget(), hidden ? 0.0 : 1.0);
    gtk_widget_set_can_target(widget(), hidden ? FALSE : TRUE);
}

bool NativeWebView::isHidden() const {
    return hidden_;
}

void NativeWebView::setBackgroundColor(platform::Color color) {
    GdkRGBA rgba{static_cast<float>(color.red), static_cast<float>(color.green),
                 static_cast<float>(color.blue), static_cast<float>(color.alpha)};
    webkit_web_view_set_background_color(view_.get(), &rgba);
}

void NativeWebView::loadRequest(const platform::URLRequest& request) {
    auto uriRequest =
        GObjectRef<WebKitURIRequest>::adopt(webkit_uri_request_new(request.url.c_str()));
    loadCommitted_ = false;
    webkit_web_view_load_request(view_.get(), uriRequest.get());
    // WebKitGTK requests have no time-out of their own: stop a load that has not been
    // answered in time, which then fails like a timed-out request.
    std::uint64_t thisRequest = ++loadRequests_;
    std::weak_ptr<NativeWebView> weak = weak_from_this();
    GLibMainQueue{}.asyncAfter(request.timeoutInterval, [weak, thisRequest] {
        auto self = weak.lock();
        if (self && self->loadRequests_ == thisRequest && !self->loadCommitted_) {
            webkit_web_view_stop_loading(self->view_.get());
        }
    });
}

void NativeWebView::reload() {
    webkit_web_view_reload(view_.get());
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
    GFree<char> json(jsc_value_to_json(value, 0));
    // Reading the value as text can throw in the page (a Symbol, say); that leaves it empty.
    GFree<char> text(jsc_value_to_string(value));
    jsc_context_clear_exception(jsc_value_get_context(value));
    return platform::ScriptResult::value(
        json ? std::optional<std::string>(json.get()) : std::nullopt, text ? text.get() : "");
}

void NativeWebView::evaluateJavaScript(const std::string& script,
                                       platform::ScriptCompletion completion) {
    presses_.spent = true;
    webkit_web_view_evaluate_javascript(
        view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            finishScript(source, result, data, false);
        },
        handOver(std::move(completion)));
}

void NativeWebView::callAsyncJavaScript(const std::string& functionBody,
                                        platform::ScriptCompletion completion) {
    presses_.spent = true;
    webkit_web_view_call_async_javascript_function(
        view_.get(), functionBody.c_str(), static_cast<gssize>(functionBody.size()), nullptr,
        nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            finishScript(source, result, data, true);
        },
        handOver(std::move(completion)));
}

void NativeWebView::takeSnapshot(platform::SnapshotCompletion completion) {
    webkit_web_view_get_snapshot(
        view_.get(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto done = takeBack<platform::SnapshotCompletion>(data);
            GErrorPtr error;
            GdkTexture* texture =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, error.out());
            std::shared_ptr<platform::Image> image;
            if (texture != nullptr) {
                image = std::make_shared<PngImage>(texture);
            }
            (*done)(image, error ? std::optional<std::string>(error.get()->message) : std::nullopt);
        },
        handOver(std::move(completion)));
}

void NativeWebView::setAcceleratedCompositing(bool on) {
    // The view's own settings object: changing it reaches the running web process.
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(view_.get()), on ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                      : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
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

void NativeWebView::showInspector() {
    if (developerExtras_) {
        webkit_web_inspector_show(webkit_web_view_get_inspector(view_.get()));
    }
}

void NativeWebView::setAccessibleName(const std::string& name) {
    Accessibility::name(widget(), name);
}

bool NativeWebView::decidePermission(WebKitPermissionRequest* request) {
    auto delegate = uiDelegate_.lock();
    if (!delegate) {
        return false;
    }
    platform::PermissionRequest asked;
    asked.kind = WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)
                     ? platform::PermissionRequest::Kind::ClipboardRead
                     : platform::PermissionRequest::Kind::Other;
    asked.name = permissionName(request);
    if (presses_.pressedAt) {
        asked.secondsSincePress = GLibMainQueue{}.now() - *presses_.pressedAt;
    }
    return delegate->decidePermissionRequest(asked);
}

void NativeWebView::leaveDocumentFullScreen() {
    static constexpr const char* script =
        "if (document.fullscreenElement) { document.exitFullscreen().catch(function () {}); }";
    webkit_web_view_evaluate_javascript(view_.get(), script, -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
}

platform::NavigationAction NativeWebView::actionOf(
    WebKitNavigationAction* action, platform::NavigationAction::Target target) const {
    platform::NavigationAction result;
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri != nullptr && *uri != '\0') {
        result.url = uri;
    }
    result.target = target;
    // WebKit's word alone is not enough: it also counts a script the shell evaluates as a
    // gesture, so it names one only when the player has pressed something in the view and the
    // shell has run nothing in the page since. A script's own click on a link reads as "link
    // clicked" too, and is no gesture at all.
    if (webkit_navigation_action_is_user_gesture(action) && !presses_.spent) {
        result.gesture = presses_.count;
        result.gestureTime = presses_.actedAt;
    }
    return result;
}

gboolean NativeWebView::onDecidePolicy(WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type) {
    using Target = platform::NavigationAction::Target;
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    auto delegate = navigationDelegate_.lock();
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

void NativeWebView::onLoadChanged(WebKitLoadEvent event) {
    if (event == WEBKIT_LOAD_STARTED) {
        loadFailed_ = false;
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
        loadCommitted_ = true;
    }
    // A failed load also ends in "finished"; only a load that succeeded counts.
    if (event == WEBKIT_LOAD_FINISHED && !loadFailed_) {
        if (auto delegate = navigationDelegate_.lock()) {
            delegate->didFinishNavigation();
        }
    }
}

void NativeWebView::onWebProcessTerminated(WebKitWebProcessTerminationReason reason) {
    // Ending the process on purpose, through the API, is no event the page's host hears of.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    if (auto delegate = navigationDelegate_.lock()) {
        delegate->webContentProcessDidTerminate();
    }
}

GtkWidget* NativeWebView::onCreate(WebKitNavigationAction* action) {
    if (auto delegate = uiDelegate_.lock()) {
        delegate->createWebView(actionOf(action, platform::NavigationAction::Target::NewWindow));
    }
    return nullptr;  // never a second window or web view
}

gboolean NativeWebView::onScriptDialog(WebKitScriptDialog* dialog) {
    auto delegate = uiDelegate_.lock();
    WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (!delegate) {
        return FALSE;
    }
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT &&
        !delegate->mayShowTextInputPanel(webkit_script_dialog_get_message(dialog))) {
        // Answered as cancelled (the page gets null), once the signal is over: WebKit still
        // uses the dialog when the handler returns.
        auto held = ScriptDialogRef::retain(dialog);
        GLibMainQueue{}.asyncAfter(0, [held] { webkit_script_dialog_close(held.get()); });
        return TRUE;
    }
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        return FALSE;  // prompts and the like keep WebKit's own handling
    }
    std::string message = webkit_script_dialog_get_message(dialog);
    // Answered once; a completion dropped unanswered still closes the page's dialog, as a
    // dialog dismissed without a button (a confirm answers false).
    auto held = ScriptDialogRef::retain(dialog);
    auto answer = std::make_shared<AnswerOnce<bool>>(
        [held](bool confirmed) {
            if (webkit_script_dialog_get_dialog_type(held.get()) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
                webkit_script_dialog_confirm_set_confirmed(held.get(), confirmed);
            }
            webkit_script_dialog_close(held.get());
        },
        false);
    if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
        delegate->runJavaScriptAlertPanel(message, [answer] { (*answer)(false); });
    } else {
        delegate->runJavaScriptConfirmPanel(message,
                                            [answer](bool confirmed) { (*answer)(confirmed); });
    }
    return TRUE;
}

}  // namespace qm::gtk
