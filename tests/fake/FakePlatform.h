/*
 * Lets the shell's code run without a desktop: a test sets the answers the platform gives, runs
 * the code, then reads what was asked of it. FakePlatform holds one fake of each service by value
 * and hands out references to it, while windows and web views are made on request and shared. Most
 * calls do no more than fill public fields, so order and repeats can be checked afterwards. Alert,
 * script and snapshot completions are stored instead of run, and queued work waits on a virtual
 * clock, so a test decides when an answer arrives.
 */
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "menus/StandardActionPerformer.h"
#include "platform/Platform.h"
#include "platform/TerminationRequests.h"

namespace qm::fake {

using platform::Alert;
using platform::AlertCompletion;
using platform::Alerts;
using platform::Application;
using platform::ApplicationDelegate;
using platform::Bundle;
using platform::Color;
using platform::ContentTypeRegistry;
using platform::EditingCommand;
using platform::FolderWatch;
using platform::FolderWatcher;
using platform::Image;
using platform::InstancePolicy;
using platform::MainQueue;
using platform::NavigationDelegate;
using platform::Point;
using platform::Rect;
using platform::Screen;
using platform::Screens;
using platform::ScriptCompletion;
using platform::ScriptMessage;
using platform::ScriptMessageHandlerWithReply;
using platform::ScriptReply;
using platform::ScriptResult;
using platform::Size;
using platform::SnapshotCompletion;
using platform::StandardOutput;
using platform::SystemLog;
using platform::TerminateReply;
using platform::TerminationCompletion;
using platform::TerminationOutcome;
using platform::UIDelegate;
using platform::UpdateFramework;
using platform::UpdaterController;
using platform::UpdaterDelegate;
using platform::UpdaterOptions;
using platform::URLRequest;
using platform::UserScript;
using platform::WebView;
using platform::WebViewConfiguration;
using platform::Window;
using platform::WindowDelegate;

// Terminates as the real one does, through the same bookkeeping: a request the delegate answers
// Cancel waits, with its completion, until the delegate ends it one way or the other.
// Performs every standard action, as the original platform does, and records them.
class FakeStandardActions final : public menus::StandardActionPerformer {
  public:
    // True for an action unless a test has put it in `missing`, which starts empty.
    bool performs(menus::StandardAction action) const override { return !missing.contains(action); }
    // With `available` false this turns false for all actions while performs keeps its answer, so
    // an action that exists but cannot act now differs from one that does not exist.
    bool canPerform(menus::StandardAction action) const override {
        return performs(action) && available;
    }
    // Records without asking canPerform, so a caller that skips that check still leaves an entry
    // here.
    void perform(menus::StandardAction action) override { performed.push_back(action); }
    // The role is ignored: one flag answers for them all.
    bool fillsMenu(menus::MenuRole) const override { return fillsMenus; }

    // Actions this front end would not have, and whether it fills the services menu.
    std::set<menus::StandardAction> missing;
    bool fillsMenus = true;
    // Whether what the actions act on is there.
    bool available = true;
    // In call order, with an action performed twice listed twice.
    std::vector<menus::StandardAction> performed;
};

class FakeApplication final : public Application {
  public:
    // Held weakly: someone else has to own the delegate for as long as the application is to reach
    // it.
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) override { delegate_ = delegate; }
    void setActivationPolicyProhibited() override { prohibited = true; }
    void setMainMenu(std::shared_ptr<menus::Menu> menu) override { mainMenu = std::move(menu); }
    menus::StandardActionPerformer& standardActions() override { return fakeStandardActions; }
    // Leaving the completion out gives an empty function, and calling one of those throws
    // std::bad_function_call, so it has to be tested before use.
    void terminate(TerminationCompletion completion = {}) override;
    void terminationCancelled() override;
    int run(const std::string& applicationId, InstancePolicy policy) override;

    bool prohibited = false;
    std::shared_ptr<menus::Menu> mainMenu;
    FakeStandardActions fakeStandardActions;
    int terminateRequests = 0;
    // The main loop would have stopped.
    bool terminated = false;
    // An optional, so that no id yet can be told from an empty id.
    std::optional<std::string> ranWithId;
    std::optional<InstancePolicy> ranWithPolicy;

  private:
    std::weak_ptr<ApplicationDelegate> delegate_;
    TerminationRequests termination_;
};

// The list and the main screen are set apart and nothing ties them together: a test that wants the
// main screen among the others puts it in both. A new object has no screens and no main one.
class FakeScreens final : public Screens {
  public:
    std::vector<Screen> screens() const override { return list; }
    std::optional<Screen> mainScreen() const override { return main; }
    Point mouseLocation() const override { return mouse; }

    std::vector<Screen> list;
    std::optional<Screen> main;
    Point mouse;
};

// A main queue on a virtual clock: work runs only when a test advances time.
class FakeMainQueue final : public MainQueue {
  public:
    void async(std::function<void()> work) override;
    void asyncAfter(double seconds, std::function<void()> work) override;
    // Runs everything due up to now + seconds, in time order.
    void advance(double seconds);
    // Counts all work still held, whether or not its time has come.
    std::size_t pending() const { return items_.size(); }
    // Starts at 0 and has no tie to real time.
    double now() const override { return now_; }
    std::vector<double> delays;  // as asked for, in order

  private:
    // Two items can share the same due time, which alone would leave their turn open; the order
    // number is there to settle it.
    struct Item {
        double due;
        std::uint64_t order;
        std::function<void()> work;
    };
    double now_ = 0;
    std::uint64_t counter_ = 0;
    std::vector<Item> items_;
};

// Both ways of showing an alert append an entry and return at once. Even runModal does not block
// here, so the code after it runs before the alert has an answer.
class FakeAlerts final : public Alerts {
  public:
    // The alert is a copy and outlives the caller's. The window is a bare pointer that keeps
    // nothing alive, so it may be compared at any time but followed only while the window exists.
    struct Shown {
        Alert alert;
        Window* sheetWindow;  // null for an application-modal run
        AlertCompletion completion;
    };
    void beginSheetModal(const Alert& alert, Window& window, AlertCompletion completion) override {
        shown.push_back({alert, &window, std::move(completion)});
    }
    void runModal(const Alert& alert, AlertCompletion completion) override {
        shown.push_back({alert, nullptr, std::move(completion)});
    }
    // Closes the alert at `index` with a response code.
    void respond(std::size_t index, platform::AlertResponse response);

    // The position in this list is the index respond takes. Showing another alert may move the
    // entries, so a reference to one does not survive it, but its index does.
    std::vector<Shown> shown;
};

class FakeWorkspace final : public platform::Workspace {
  public:
    // Reports success whatever the address, so callers never see a failed opening through this
    // fake.
    bool openURL(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

class FakeBundle final : public Bundle {
  public:
    std::string resourcePath() const override { return folder; }
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& extension) const override;
    // Given by reference, so a test's later change to `info` is seen by code that kept the
    // reference.
    const InformationDictionary& infoDictionary() const override { return info; }
    const GameListing& listing() const override { return gameListing; }

    std::string folder = "/fake/share/quillmere";
    std::map<std::string, std::string> resources;  // "web", "bridge.js" → path
    InformationDictionary info;
    GameListing gameListing;
};

class FakeOutput final : public StandardOutput {
  public:
    // Kept as passed, with no line ending added.
    void writeLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

class FakeLog final : public SystemLog {
  public:
    void log(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

class FakeContentTypes final : public ContentTypeRegistry {
  public:
    std::optional<std::string> preferredMIMETypeForExtension(
        const std::string& extension) const override;
    std::map<std::string, std::string> known;
};

// Turns each request into plain state. No method here calls the delegate, so a test that wants its
// reaction calls it through the `delegate` field.
class FakeWindow final : public Window {
  public:
    void setTitle(const std::string& text) override { title = text; }
    void setBackgroundColor(Color color) override { background = color; }
    // The window owns its view, while FakeWebView::hostWindow points back weakly, so the two do
    // not keep each other alive. This call does not set that pointer; it is set separately.
    void setContentView(std::shared_ptr<WebView> view) override { content = std::move(view); }
    void setDelegate(std::weak_ptr<WindowDelegate> d) override { delegate = std::move(d); }
    Rect frame() const override { return currentFrame; }
    // Moves the frame alone. The content rectangle keeps its old origin, so only the sizes of the
    // two stay in step.
    void setFrameOrigin(Point origin) override { currentFrame.origin = origin; }
    // The screen is ignored. Without a baseConstraint the proposal comes back unchanged, and
    // either way the current frame is not touched.
    Rect constrainFrameRect(Rect proposed, const std::optional<Screen>&) const override {
        return baseConstraint ? baseConstraint(proposed) : proposed;
    }
    // Counts the call and leaves the frame where it was.
    void center() override { ++centerCalls; }
    // Presenting also shows, but showWithoutFocus sets `shown` alone. So `shown` without
    // `presented` means the window came up without being brought forward.
    void present() override { presented = true, shown = true; }
    void showWithoutFocus() override { shown = true; }
    // Only a count: the window stays as it is and its delegate is not asked.
    void performClose() override { ++closeRequests; }
    void miniaturize() override { miniaturized = true; }
    // A page of 1000 by 700 in a frame of 1024 by 768 leaves 24 by 68 for the other parts. Asking
    // for 800 by 600 then gives a frame of 824 by 668, with its origin unchanged.
    void setContentSize(Size size) override {
        // The window's own parts (its menu bar, say) keep their size around the page.
        Size chrome{currentFrame.size.width - contentRect.size.width,
                    currentFrame.size.height - contentRect.size.height};
        // The difference must be taken before this assignment. Taken after it, the old frame minus
        // the new page would be added back to the new page, and the frame would never change size.
        contentRect.size = size;
        currentFrame.size = {size.width + chrome.width, size.height + chrome.height};
    }
    void setContentMinSize(Size size) override { contentMinSize = size; }
    // Takes effect at once and leaves the frame's size alone.
    void setFullScreen(bool on) override { fullScreen = on; }
    bool isFullScreen() const override { return fullScreen; }

    std::string title;
    // Empty until a colour is set, so a test can tell an unset background from any colour.
    std::optional<Color> background;
    std::shared_ptr<WebView> content;
    std::weak_ptr<WindowDelegate> delegate;
    Rect currentFrame{{0, 0}, {1024, 768}};
    std::function<Rect(Rect)> baseConstraint;
    Rect contentRect;
    unsigned styleMask = 0;
    int centerCalls = 0;
    bool presented = false;
    bool shown = false;
    int closeRequests = 0;
    bool miniaturized = false;
    std::optional<Size> contentMinSize;
    bool fullScreen = false;
};

class FakeImage final : public Image {
  public:
    explicit FakeImage(std::optional<std::vector<std::uint8_t>> png) : png_(std::move(png)) {}
    // An empty optional is passed on as it is, which lets a test play an image that has no PNG
    // form.
    std::optional<std::vector<std::uint8_t>> pngRepresentation() const override { return png_; }

  private:
    std::optional<std::vector<std::uint8_t>> png_;
};

// A page message's text as the page posted it; its least size is its exact one.
class FakeIncomingMessage final : public platform::IncomingScriptMessage {
  public:
    explicit FakeIncomingMessage(std::optional<std::string> text) : text_(std::move(text)) {}
    // Counts bytes, not characters: "é" in UTF-8 gives 2. An absent text gives no size at all,
    // whereas an empty one gives 0.
    std::optional<std::size_t> leastBytes() const override {
        return text_ ? std::optional<std::size_t>(text_->size()) : std::nullopt;
    }
    std::optional<std::size_t> countBytes() const override { return leastBytes(); }
    // An absent text reads as an empty one here, so only the size methods tell the two apart.
    std::string readText() const override { return text_.value_or(""); }

  private:
    std::optional<std::string> text_;
};

// Loads no page and runs no script. Requests pile up in the lists below, and handlers and
// delegates are kept so that a test can play the page's part.
class FakeWebView final : public WebView {
  public:
    // The parameter hides the field of the same name: outside the parentheses the name is the
    // field, inside them the parameter, which is moved from.
    explicit FakeWebView(WebViewConfiguration configuration)
        : configuration(std::move(configuration)) {}

    void addScriptMessageHandlerWithReply(std::shared_ptr<ScriptMessageHandlerWithReply> handler,
                                          const std::string& name) override {
        // A second handler under the same name replaces the first. The view shares ownership, so a
        // handler lives at least as long as its entry.
        messageHandlers[name] = std::move(handler);
    }
    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> d) override {
        navigationDelegate = std::move(d);
    }
    void setUIDelegate(std::weak_ptr<UIDelegate> d) override { uiDelegate = std::move(d); }
    void setHidden(bool value) override { hidden = value; }
    bool isHidden() const override { return hidden; }
    // Only records the request. The current URL does not follow it, so a test that needs one sets
    // `currentURL`.
    void loadRequest(const URLRequest& request) override { loads.push_back(request); }
    void reload() override { ++reloads; }
    std::optional<std::string> url() const override { return currentURL; }
    // Null when no window was set or when it has since been destroyed.
    std::shared_ptr<Window> window() const override { return hostWindow.lock(); }
    // The completion waits in the entry until a test calls it with the result the script is to
    // have.
    void evaluateJavaScript(const std::string& script, ScriptCompletion completion) override {
        evaluations.push_back({script, std::move(completion)});
    }
    // Has a list of its own, so the order between these calls and evaluateJavaScript's is not
    // kept.
    void callAsyncJavaScript(const std::string& body, ScriptCompletion completion) override {
        asyncCalls.push_back({body, std::move(completion)});
    }
    void takeSnapshot(SnapshotCompletion completion) override {
        snapshots.push_back(std::move(completion));
    }
    // Keeps each change, not just the last state, so switching on and off again leaves two
    // entries.
    void setAcceleratedCompositing(bool on) override { compositingChanges.push_back(on); }
    void executeEditingCommand(EditingCommand command) override {
        editingCommands.push_back(command);
    }
    void showInspector() override { ++inspectorShown; }
    void setAccessibleName(const std::string& name) override { accessibleNames.push_back(name); }

    // A call native code made into the page with window.__shell.dispatch.
    struct Dispatched {
        std::string event;
        nlohmann::json arguments;
        // Lets a test compare whole lists with ==. Arguments compare by JSON value, so the order
        // of an object's keys makes no difference.
        bool operator==(const Dispatched&) const = default;
    };
    // Every dispatch evaluated so far, in order, read back from the scripts.
    std::vector<Dispatched> dispatched() const;

    // Posts a message the way the page would, and gives the reply it got.
    struct Reply {
        // Zero, with both optionals empty, is a message without an answer so far.
        int calls = 0;
        std::optional<std::string> result;
        std::optional<std::string> error;
    };
    // Returned by value, so an answer that comes after the return does not show in it; send's
    // shared pointer is for that.
    Reply post(const std::optional<std::string>& body, const std::string& name = "shell");
    // The same, for a message the shell may answer later: the reply as it stands when read.
    std::shared_ptr<const Reply> send(const std::optional<std::string>& body,
                                      const std::string& name = "shell");

    struct Evaluation {
        std::string script;
        ScriptCompletion completion;
    };

    WebViewConfiguration configuration;
    std::map<std::string, std::shared_ptr<ScriptMessageHandlerWithReply>> messageHandlers;
    std::weak_ptr<NavigationDelegate> navigationDelegate;
    std::weak_ptr<UIDelegate> uiDelegate;
    bool hidden = false;
    std::vector<URLRequest> loads;
    std::optional<std::string> currentURL;
    std::weak_ptr<Window> hostWindow;
    // A completion that evaluates another script grows this list while it runs, which can move the
    // stored functions. Move a completion out of its entry before calling it.
    std::vector<Evaluation> evaluations;
    std::vector<Evaluation> asyncCalls;
    std::vector<SnapshotCompletion> snapshots;
    std::vector<EditingCommand> editingCommands;
    std::vector<bool> compositingChanges;
    int reloads = 0;
    int inspectorShown = 0;
    std::vector<std::string> accessibleNames;  // as set, in order
};

class FakeUpdaterController final : public UpdaterController {
  public:
    // An attempt counts even when it fails. An empty optional, as set at the start, reports no
    // error.
    std::optional<std::string> startUpdater() override {
        ++starts;
        return startError;
    }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    bool canCheckForUpdates() const override { return canCheck; }
    // Counted apart from background checks, and counted even while canCheckForUpdates says no.
    void checkForUpdates() override { ++userChecks; }

    std::optional<std::string> startError;
    bool canCheck = true;
    int starts = 0;
    int backgroundChecks = 0;
    int userChecks = 0;
    std::weak_ptr<UpdaterDelegate> delegate;
};

class FakeUpdateFramework final : public UpdateFramework {
  public:
    // Each call adds one entry to `controllers` and one to `madeWith`, so the same index in both
    // belongs to the same controller. The framework shares ownership, so a controller can still be
    // read after its user lets it go.
    std::shared_ptr<UpdaterController> makeController(std::weak_ptr<UpdaterDelegate> delegate,
                                                      const UpdaterOptions& options) override {
        auto controller = std::make_shared<FakeUpdaterController>();
        // Copied when the controller is made: a test sets the framework's error beforehand, or
        // else changes the controller's own.
        controller->startError = startError;
        controller->delegate = std::move(delegate);
        controllers.push_back(controller);
        madeWith.push_back(options);
        return controller;
    }
    // Writes its lines before returning, in order, and with no settleLines never calls `log`.
    void settleInstall(const std::vector<std::string>& relaunchArguments,
                       const std::function<void(const std::string&)>& log) override {
        settledWith.push_back(relaunchArguments);
        for (const std::string& line : settleLines) {
            log(line);
        }
    }
    void pageLoaded() override { ++pageLoads; }
    void startHandedOver() override { ++handOvers; }

    std::optional<std::string> startError;
    std::vector<std::shared_ptr<FakeUpdaterController>> controllers;
    std::vector<UpdaterOptions> madeWith;
    // What settling an unfinished install writes on the log.
    std::vector<std::string> settleLines;
    std::vector<std::vector<std::string>> settledWith;
    int pageLoads = 0;
    int handOvers = 0;
};

// A display whose kind a test sets.
class FakeGraphics final : public platform::Graphics {
  public:
    std::optional<bool> hasHardwareRendering() override { return hardware; }
    // Notes the request without changing `hardware`, so hasHardwareRendering answers the same
    // afterwards.
    void useSoftwareRendering() override { software = true; }
    // Has three settings: true, false, and empty for a display that gives no answer.
    std::optional<bool> hardware = true;
    bool software = false;
};

// A desktop whose accessibility a test sets; off unless a test turns it on.
class FakeScreenReaders final : public platform::ScreenReaders {
  public:
    bool accessibilityOn() const override { return on; }
    bool pageTreeInWindow() const override { return treeInWindow; }
    bool on = false;
    // Independent of `on`; a test may set either without the other.
    bool treeInWindow = false;
};

// Watches nothing: a test tells of changes itself.
class FakeFolderWatcher final : public FolderWatcher {
  public:
    std::unique_ptr<FolderWatch> watch(const std::string& folder,
                                       std::function<void()> changed) override;
    // Tells every watch of a folder that something below it changed.
    void change(const std::string& folder);

    bool refuses = false;
    // Weak pointers keep no callback alive, so an entry may outlast its callback and must be
    // locked and tested before it is called.
    std::map<std::string, std::vector<std::weak_ptr<std::function<void()>>>> watches;
};

class FakePlatform final : public platform::Platform {
  public:
    FakePlatform();

    std::string platformText() const override { return "linux"; }
    Application& application() override { return fakeApplication; }
    Screens& screens() override { return fakeScreens; }
    MainQueue& mainQueue() override { return fakeQueue; }
    Alerts& alerts() override { return fakeAlerts; }
    platform::Workspace& workspace() override { return fakeWorkspace; }
    const Bundle& bundle() override { return fakeBundle; }
    StandardOutput& standardOutput() override { return fakeOutput; }
    SystemLog& systemLog() override { return fakeLog; }
    const ContentTypeRegistry& contentTypeRegistry() override { return fakeContentTypes; }
    UpdateFramework& updateFramework() override { return fakeUpdates; }
    FolderWatcher& folderWatcher() override { return fakeFolderWatcher; }
    platform::Graphics& graphics() override { return fakeGraphics; }
    platform::ScreenReaders& screenReaders() override { return fakeScreenReaders; }

    std::shared_ptr<Window> makeWindow(Rect contentRect, unsigned styleMask) override;
    std::shared_ptr<WebView> makeWebView(const WebViewConfiguration& configuration) override;

    // The roles, each named after the seam's own.
    FakeApplication fakeApplication;
    FakeScreens fakeScreens;
    FakeMainQueue fakeQueue;
    FakeAlerts fakeAlerts;
    FakeWorkspace fakeWorkspace;
    FakeBundle fakeBundle;
    FakeOutput fakeOutput;
    FakeLog fakeLog;
    FakeContentTypes fakeContentTypes;
    FakeUpdateFramework fakeUpdates;
    FakeFolderWatcher fakeFolderWatcher;
    FakeGraphics fakeGraphics;
    FakeScreenReaders fakeScreenReaders;

    // Shared ownership: a window put here lives on after the code under test drops it, until this
    // is reset or replaced.
    std::shared_ptr<FakeWindow> lastWindow;
    // Members are destroyed in reverse order, so this view and the window above go before the
    // services, which still exist while those two are torn down.
    std::shared_ptr<FakeWebView> lastWebView;
};

}  // namespace qm::fake
