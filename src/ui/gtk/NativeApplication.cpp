#include "ui/gtk/NativeApplication.h"

#include <glib-unix.h>

#include <csignal>

#include "ui/gtk/NativeMenuBar.h"
#include "ui/gtk/NativeWindow.h"

namespace qm::gtk {

NativeApplication::NativeApplication(std::string programName)
    : programName_(std::move(programName)),
      application_(GObjectRef<GtkApplication>::adopt(
          gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE))) {
    g_signal_connect(application_.get(), "startup", G_CALLBACK(onStartup), this);
    g_signal_connect(application_.get(), "activate", G_CALLBACK(onActivate), this);
    g_signal_connect(application_.get(), "window-added", G_CALLBACK(onWindowAdded), this);
    g_signal_connect(application_.get(), "window-removed", G_CALLBACK(onWindowRemoved), this);
}

NativeApplication::~NativeApplication() {
    menuBar_.reset();
    g_signal_handlers_disconnect_by_data(application_.get(), this);
}

void NativeApplication::setDelegate(std::weak_ptr<platform::ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
}

void NativeApplication::setMainMenu(std::shared_ptr<menus::Menu> menu) {
    menuBar_.reset();
    if (menu && standardActions_ != nullptr) {
        menuBar_ =
            std::make_unique<NativeMenuBar>(application_.get(), std::move(menu), *standardActions_);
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

void NativeApplication::terminate() {
    if (quitting_) {
        return;
    }
    auto delegate = delegate_.lock();
    if (delegate && delegate->applicationShouldTerminate() != platform::TerminateReply::Now) {
        return;
    }
    quitting_ = true;
    g_application_quit(G_APPLICATION(application_.get()));
}

bool NativeApplication::terminationPending() const {
    auto delegate = delegate_.lock();
    return delegate && delegate->terminationPending();
}

int NativeApplication::run() {
    // GtkApplication would read the command line for options of its own; the launch options
    // are read elsewhere, so it gets the program name alone.
    char* argv[] = {programName_.data(), nullptr};
    int status = g_application_run(G_APPLICATION(application_.get()), 1, argv);
    for (const auto& work : afterMainLoop_) {
        work();
    }
    return status;
}

void NativeApplication::onStartup(GApplication* application, gpointer data) {
    auto* self = static_cast<NativeApplication*>(data);
    // Held, so the application ends through terminate(), never by itself.
    g_application_hold(application);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        g_unix_signal_add(signal, onSignal, self);
    }
    if (auto delegate = self->delegate_.lock()) {
        delegate->applicationWillFinishLaunching();
    }
}

void NativeApplication::onActivate(GApplication*, gpointer data) {
    auto* self = static_cast<NativeApplication*>(data);
    if (self->launched_) {
        return;
    }
    self->launched_ = true;
    if (auto delegate = self->delegate_.lock()) {
        delegate->applicationDidFinishLaunching();
    }
}

void NativeApplication::onWindowAdded(GtkApplication*, GtkWindow*, gpointer data) {
    auto* self = static_cast<NativeApplication*>(data);
    if (self->menuBar_) {
        self->menuBar_->validate();  // window actions now have a window to act on
    }
}

void NativeApplication::onWindowRemoved(GtkApplication* application, GtkWindow*, gpointer data) {
    auto* self = static_cast<NativeApplication*>(data);
    if (self->menuBar_) {
        self->menuBar_->validate();
    }
    if (gtk_application_get_windows(application) != nullptr || self->quitting_) {
        return;
    }
    auto delegate = self->delegate_.lock();
    if (delegate && delegate->applicationShouldTerminateAfterLastWindowClosed()) {
        self->terminate();
    }
}

gboolean NativeApplication::onSignal(gpointer data) {
    static_cast<NativeApplication*>(data)->terminate();
    return G_SOURCE_CONTINUE;
}

}  // namespace qm::gtk
