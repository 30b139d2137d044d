#include "ui/gtk/NativeApplication.h"

#include <glib-unix.h>

#include <csignal>
#include <string>
#include <string_view>
#include <utility>

#include "common/ApplicationFolder.h"
#include "common/Diagnostics.h"
#include "platform/Bundle.h"
#include "ui/gtk/NativeMenuBar.h"
#include "ui/gtk/NativeWindow.h"

namespace qm::gtk {

namespace {

// WebKit's sandbox binds the folder of the session bus's socket into its processes. An address
// whose folder does not exist ends the program (WebKit gives up on its bus proxy and aborts),
// and one whose socket lies right in "/" makes the sandbox leave a file in the real root, after
// which every GTK program on the machine takes itself for sandboxed. Neither reaches a bus
// anyway: without it the program simply runs on its own.
void forgetUnreachableSessionBus() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    constexpr std::string_view unixPath = "unix:path=";
    if (address == nullptr || !std::string_view(address).starts_with(unixPath)) {
        return;
    }
    std::string_view rest = std::string_view(address).substr(unixPath.size());
    std::string socket(rest.substr(0, rest.find_first_of(",;")));
    GFree<char> folder(g_path_get_dirname(socket.c_str()));
    if (std::string_view(folder.get()) != "/" && g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) {
        return;
    }
    Diagnostics::print("no session bus at " + std::string(address) + "; running on its own");
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace

NativeApplication::NativeApplication(std::string programName, const platform::Bundle& bundle)
    : programName_(std::move(programName)),
      application_(GObjectRef<GtkApplication>::adopt(
          gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE))),
      bundle_(bundle),
      standardActions_(*this, bundle) {
    GApplication* application = G_APPLICATION(application_.get());
    connections_.push_back(connect<void(GApplication*)>(application, "startup",
                                                        [this](GApplication*) { onStartup(); }));
    connections_.push_back(connect<void(GApplication*)>(application, "activate",
                                                        [this](GApplication*) { onActivate(); }));
    connections_.push_back(connect<void(GtkApplication*, GtkWindow*)>(
        application_.get(), "window-added",
        [this](GtkApplication*, GtkWindow* window) { onWindowAdded(window); }));
    connections_.push_back(connect<void(GtkApplication*, GtkWindow*)>(
        application_.get(), "window-removed",
        [this](GtkApplication*, GtkWindow* window) { onWindowRemoved(window); }));
    // Which window is in front decides what the window and editing items act on.
    connections_.push_back(connect<void(GObject*, GParamSpec*)>(
        G_OBJECT(application_.get()), "notify::active-window", [this](GObject*, GParamSpec*) {
            if (menuBar_) {
                menuBar_->validate();
            }
        }));
    // Another instance took over the desktop's name for the application (`--replace`). GLib
    // would quit at once; ending the way every quit does asks the page first.
    connections_.push_back(
        connect<gboolean(GApplication*)>(application, "name-lost", [this](GApplication*) {
            terminate();
            return TRUE;
        }));
}

NativeApplication::~NativeApplication() {
    menuBar_.reset();
}

void NativeApplication::setDelegate(std::weak_ptr<platform::ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
}

void NativeApplication::setMainMenu(std::shared_ptr<menus::Menu> menu) {
    menuBar_.reset();
    if (!menu) {
        return;
    }
    menuBar_ = std::make_unique<NativeMenuBar>(application_.get(), std::move(menu));
    for (GList* window = gtk_application_get_windows(application_.get()); window != nullptr;
         window = window->next) {
        onWindowAdded(GTK_WINDOW(window->data));
    }
}

NativeWindow* NativeApplication::keyWindow() const {
    if (NativeWindow* active =
            NativeWindow::of(gtk_application_get_active_window(application_.get()))) {
        return active;
    }
    for (GList* window = gtk_application_get_windows(application_.get()); window != nullptr;
         window = window->next) {
        if (NativeWindow* native = NativeWindow::of(GTK_WINDOW(window->data))) {
            return native;
        }
    }
    return nullptr;
}

void NativeApplication::terminate(platform::TerminationCompletion completion) {
    auto delegate = delegate_.lock();
    if (termination_.request(delegate.get(), std::move(completion))) {
        g_application_quit(G_APPLICATION(application_.get()));
    }
}

void NativeApplication::terminationCancelled() {
    termination_.cancelled();
}

int NativeApplication::run(const std::string& applicationId, platform::InstancePolicy policy) {
    GApplication* application = G_APPLICATION(application_.get());
    GApplicationFlags flags = G_APPLICATION_NON_UNIQUE;
    if (!applicationId.empty() && g_application_id_is_valid(applicationId.c_str())) {
        applicationId_ = applicationId;
        g_application_set_application_id(application, applicationId.c_str());
        // On X11 the program's name is the window's class, which the desktop entry's
        // StartupWMClass names, so the window goes with its entry and its icon.
        g_set_prgname(applicationId.c_str());
        switch (policy) {
            case platform::InstancePolicy::JoinRunning:
                flags = GApplicationFlags(G_APPLICATION_ALLOW_REPLACEMENT);
                break;
            case platform::InstancePolicy::StandAlone:
                break;
            case platform::InstancePolicy::ReplaceRunning:
                flags = GApplicationFlags(G_APPLICATION_ALLOW_REPLACEMENT | G_APPLICATION_REPLACE);
                break;
        }
    }
    g_application_set_flags(application, flags);
    forgetUnreachableSessionBus();
    // GtkApplication would read the command line for options of its own; the program's options
    // are read elsewhere, so it gets the program's name alone.
    char* argv[] = {programName_.data(), nullptr};
    int status = g_application_run(application, 1, argv);
    for (const auto& work : afterMainLoop_) {
        work();
    }
    return status;
}

void NativeApplication::onStartup() {
    // Held, so the application ends through terminate(), never by itself.
    g_application_hold(G_APPLICATION(application_.get()));
    // These sources live as long as the process: a signal is a quit request at any time.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        g_unix_signal_add(
            signal,
            [](gpointer self) -> gboolean {
                static_cast<NativeApplication*>(self)->terminate();
                return G_SOURCE_CONTINUE;
            },
            this);
    }
    // The application's icon, also where no icon theme looks (a folder outside /usr).
    if (GdkDisplay* display = gdk_display_get_default()) {
        std::string icons =
            ApplicationFolder::iconsIn(ApplicationFolder::ofResources(bundle_.resourcePath()));
        gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(display), icons.c_str());
    }
    if (!applicationId_.empty()) {
        gtk_window_set_default_icon_name(applicationId_.c_str());
    }
    if (auto delegate = delegate_.lock()) {
        delegate->applicationWillFinishLaunching();
    }
}

void NativeApplication::onActivate() {
    auto delegate = delegate_.lock();
    if (launched_) {
        // Launched again while running: the launch was handed over to this instance.
        if (delegate) {
            delegate->applicationShouldHandleReopen();
        }
        return;
    }
    launched_ = true;
    if (delegate) {
        delegate->applicationDidFinishLaunching();
    }
}

void NativeApplication::onWindowAdded(GtkWindow* window) {
    if (!menuBar_) {
        return;
    }
    if (NativeWindow::of(window) != nullptr) {
        menuBar_->attachTo(window);
    }
    menuBar_->validate();
}

void NativeApplication::onWindowRemoved(GtkWindow* window) {
    if (menuBar_) {
        menuBar_->detach(window);
        menuBar_->validate();
    }
    if (gtk_application_get_windows(application_.get()) != nullptr || termination_.quitting()) {
        return;
    }
    auto delegate = delegate_.lock();
    if (delegate && delegate->applicationShouldTerminateAfterLastWindowClosed()) {
        terminate();
    }
}

}  // namespace qm::gtk
