#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/URLSchemeHandler.h"

namespace qm::platform {

class Window;

enum class InjectionTime { AtDocumentStart, AtDocumentEnd };

struct UserScript {
    std::string source;
    InjectionTime injectionTime = InjectionTime::AtDocumentStart;
    bool forMainFrameOnly = true;
};

// Everything a web view is made with.
struct WebViewConfiguration {
    std::vector<std::pair<std::string, std::shared_ptr<URLSchemeHandler>>> urlSchemeHandlers;
    bool usesPersistentDefaultDataStore = false;
    // A folder of its own for the persistent store, inside the default one's; empty: the
    // default store itself.
    std::string dataStoreSubfolder;
    bool mediaRequiresUserAction = true;
    std::vector<UserScript> userScripts;
    // The engine's developer tools: the Web Inspector, and a context menu that offers
    // "Inspect Element". Without them a page has no context menu at all, as a game's shouldn't.
    bool developerExtras = false;
    // Compositing the page's layers with GL. Without a GPU it costs more than it saves.
    bool acceleratedCompositing = true;
    // Shared memory (SharedArrayBuffer) between the page and its workers, which the engine
    // keeps off unless told before its web process starts.
    bool sharedMemory = false;
    // navigator.storage and the origin-private file system.
    bool storageAPI = false;
    // The page's full screen (requestFullscreen), which takes the window full screen with it.
    // Without it the page has no full screen at all, and its requests are refused.
    bool fullScreen = false;
};

// Something the page asked the engine for that needs the player's leave.
struct PermissionRequest {
    enum class Kind { ClipboardRead, Other };
    Kind kind = Kind::Other;
    // What was asked for, in the engine's words ("geolocation"), for a diagnostic line.
    std::string name;
    // How long ago the player last pressed a button, a key or a touch screen in the view;
    // absent when never.
    std::optional<double> secondsSincePress;
};

struct URLRequest {
    std::string url;
    double timeoutInterval = 60;
};

// What a finished script evaluation gave.
struct ScriptResult {
    enum class Kind { Value, Undefined, Error };
    Kind kind = Kind::Undefined;
    // Value: the value's JSON text, absent for values JSON cannot hold (functions, cycles).
    std::optional<std::string> json;
    // Value: the value's plain text form. Error: the error's description.
    std::string text;

    static ScriptResult value(std::optional<std::string> json, std::string text) {
        return {Kind::Value, std::move(json), std::move(text)};
    }
    static ScriptResult undefined() { return {Kind::Undefined, std::nullopt, {}}; }
    static ScriptResult error(std::string description) {
        return {Kind::Error, std::nullopt, std::move(description)};
    }
};
using ScriptCompletion = std::function<void(const ScriptResult&)>;

class Image {
  public:
    virtual ~Image() = default;
    virtual std::optional<std::vector<std::uint8_t>> pngRepresentation() const = 0;
};
using SnapshotCompletion =
    std::function<void(std::shared_ptr<Image> image, std::optional<std::string> error)>;

struct NavigationAction {
    enum class Target {
        MainFrame,
        SubFrame,
        NewWindow,
        // The platform cannot tell which frame navigates.
        UnknownFrame,
    };
    std::optional<std::string> url;
    Target target = Target::MainFrame;
    // The player's gesture (a press of a button, a key or a touch) that started it, numbered
    // from 1 in the order the view saw them; 0 when it came from a script or the page itself.
    // One gesture hands at most one address outside. A press the shell ran a script after
    // (a menu command, a quit check, an automation step, all of which WebKit counts as
    // gestures too) is no longer the player's: the action after it has 0.
    std::uint64_t gesture = 0;
    // When the gesture's press, or its release, came: on the main queue's clock.
    double gestureTime = 0;
};

enum class NavigationPolicy { Cancel, Allow };

class NavigationDelegate {
  public:
    virtual ~NavigationDelegate() = default;
    virtual NavigationPolicy decidePolicyForNavigationAction(const NavigationAction& action) = 0;
    virtual void didFinishNavigation() = 0;
    virtual void webContentProcessDidTerminate() = 0;
    // The page started a download (an <a download>, a file the engine won't show), and the
    // web view has already cancelled it: a game saves nothing outside its own storage.
    virtual void downloadRefused(const std::optional<std::string>& url) = 0;
};

class UIDelegate {
  public:
    virtual ~UIDelegate() = default;
    // A page asks for a new window. Nothing is ever made: the answer is no web view.
    virtual void createWebView(const NavigationAction& action) = 0;
    virtual void runJavaScriptAlertPanel(const std::string& message,
                                         std::function<void()> completion) = 0;
    virtual void runJavaScriptConfirmPanel(const std::string& message,
                                           std::function<void(bool)> completion) = 0;
    // Whether the page gets what it asked for.
    virtual bool decidePermissionRequest(const PermissionRequest& request) = 0;
    // Whether the platform's own text-input dialog may show this prompt text; when not, the
    // prompt is answered as cancelled without being shown.
    virtual bool mayShowTextInputPanel(const std::string& message) = 0;
};

// The reply to a page message: a text result for the page, or an error message, or neither.
using ScriptReply =
    std::function<void(std::optional<std::string> result, std::optional<std::string> error)>;

struct ScriptMessage {
    // The longest message text that is read at all, in bytes of UTF-8. A longer one is refused
    // before it is parsed, as text that isn't JSON would be: no game message comes near it,
    // and each one costs a few times its size while it is handled.
    static constexpr std::size_t maxBodyBytes = 16 * 1024 * 1024;

    // The message's text, valid while the handler handles it. Absent when the page posted
    // something else than text, or text the handler chose not to read.
    std::optional<std::string_view> bodyText;
};

// A page message as it arrives, its text not read yet. Reading costs a pass over the text and
// a copy of it, so the handler decides whether to read it, and when: it stays valid for as long
// as the handler keeps it, on the main thread.
class IncomingScriptMessage {
  public:
    virtual ~IncomingScriptMessage() = default;
    // The least size its text can have in UTF-8, known at once: its length in UTF-16 units,
    // each at least a byte. Absent when the page posted something else than text.
    virtual std::optional<std::size_t> leastBytes() const = 0;
    // The text's size in UTF-8, counted over the text as it stands, without a copy.
    virtual std::optional<std::size_t> countBytes() const = 0;
    // The text in UTF-8.
    virtual std::string readText() const = 0;
};

class ScriptMessageHandlerWithReply {
  public:
    virtual ~ScriptMessageHandlerWithReply() = default;
    virtual void didReceiveScriptMessage(std::shared_ptr<IncomingScriptMessage> message,
                                         ScriptReply reply) = 0;
};

enum class EditingCommand { Undo, Redo, Cut, Copy, Paste, SelectAll };

class WebView {
  public:
    virtual ~WebView() = default;

    // The web view keeps the handler for as long as it lives; the page reaches it as
    // window.webkit.messageHandlers[name] in the page's own script world.
    virtual void addScriptMessageHandlerWithReply(
        std::shared_ptr<ScriptMessageHandlerWithReply> handler, const std::string& name) = 0;
    virtual void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) = 0;
    virtual void setUIDelegate(std::weak_ptr<UIDelegate> delegate) = 0;

    virtual void setHidden(bool hidden) = 0;
    virtual bool isHidden() const = 0;
    virtual void loadRequest(const URLRequest& request) = 0;
    // Loads the page now in the view again.
    virtual void reload() = 0;
    virtual std::optional<std::string> url() const = 0;
    // The window holding the web view, or null.
    virtual std::shared_ptr<Window> window() const = 0;

    virtual void evaluateJavaScript(const std::string& script, ScriptCompletion completion) = 0;
    // Runs the body of an async function in the page's world; a returned promise is awaited.
    virtual void callAsyncJavaScript(const std::string& functionBody,
                                     ScriptCompletion completion) = 0;
    virtual void takeSnapshot(SnapshotCompletion completion) = 0;
    // Turns compositing with GL on or off while the page runs; the page is kept.
    virtual void setAcceleratedCompositing(bool on) = 0;
    virtual void executeEditingCommand(EditingCommand command) = 0;
    // Opens the Web Inspector on the page; nothing when developer extras are off.
    virtual void showInspector() = 0;
    // What a screen reader reads as the web view's name. Where the page's own tree doesn't reach
    // the screen reader, the shell speaks for the page this way: a change of the name is read
    // out while the web view has the focus.
    virtual void setAccessibleName(const std::string& name) = 0;
};

}  // namespace qm::platform
