/*
 * Builds one application window with GTK and carries out the core's calls for its title, colour,
 * size, place and full screen. The window's child is a vertical box, and the page's widget goes
 * into that box. Wanted sizes and positions are stored first, then applied by applySizeRequest and
 * applyPosition, which run again when the window is mapped; the size is also worked out again when
 * full screen starts or ends. GTK's signals come back through callbacks that hold a bare this, so
 * the connections must go before the object does. Positions are sent to the window system on X11
 * alone.
 */
#include "ui/gtk/NativeWindow.h"

#include <gdk/x11/gdkx.h>

#include <cstdio>

#include "ui/gtk/MenuBarFocus.h"
#include "ui/gtk/NativeScreens.h"
#include "ui/gtk/NativeWebView.h"

namespace qm::gtk {

namespace {

constexpr const char* cssClass = "quillmere-window";
constexpr const char* dataKey = "quillmere-native-window";

// Null until the window is realized, so callers realize it first or check for null, as onX11 does.
GdkSurface* surfaceOf(GtkWindow* window) {
    return gtk_native_get_surface(GTK_NATIVE(window));
}

bool onX11(GdkSurface* surface) {
    return surface != nullptr && GDK_IS_X11_SURFACE(surface);
}

}  // namespace

NativeWindow::NativeWindow(GtkApplication* application, const NativeScreens& screens,
                           platform::Size contentSize, unsigned styleMask, bool inBackground)
    : window_(sinkFloating(GTK_WINDOW(g_object_new(GTK_TYPE_APPLICATION_WINDOW, nullptr)))),
      content_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      screens_(screens),
      inBackground_(inBackground),
      resizable_((styleMask & platform::StyleMaskResizable) != 0),
      contentSize_(contentSize) {
    GtkWindow* window = window_.get();
    // Known as this NativeWindow before the application hears of it, so everything that looks
    // at the application's windows then finds it as one.
    g_object_set_data(G_OBJECT(window), dataKey, this);
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
    gtk_window_set_resizable(window, (styleMask & platform::StyleMaskResizable) != 0);
    gtk_window_set_deletable(window, (styleMask & platform::StyleMaskClosable) != 0);
    gtk_window_set_decorated(window, (styleMask & platform::StyleMaskTitled) != 0);
    gtk_widget_add_css_class(GTK_WIDGET(window), cssClass);
    // The box starts with a floating reference, which the window takes over here; content_ stays a
    // plain pointer and must not be used once the window has let go of its child.
    gtk_window_set_child(window, content_);
    applySizeRequest();
    connections_.push_back(connect<gboolean(GtkWindow*)>(
        window, "close-request", [this](GtkWindow*) { return onCloseRequest(); }));
    // A position set before the window was shown is sent once more when it is mapped.
    connections_.push_back(connect<void(GtkWidget*)>(GTK_WIDGET(window), "map", [this](GtkWidget*) {
        applyPosition();
        // Shown at the page's size, a resizable window may now shrink to its smallest.
        mapped_ = true;
        applySizeRequest();
    }));
    connections_.push_back(connect<void(GObject*, GParamSpec*)>(
        G_OBJECT(window), "notify::fullscreened",
        [this](GObject*, GParamSpec*) { onFullScreenChanged(); }));
    // Escape leaves full screen before the page sees it, as F11 does.
    GtkEventController* keys = gtk_event_controller_key_new();
    // In the capture phase a key travels from the window down to the focused widget, so this
    // handler runs ahead of the web view's own.
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    connections_.push_back(connect<gboolean(GtkEventControllerKey*, guint, guint, GdkModifierType)>(
        GTK_EVENT_CONTROLLER_KEY(keys), "key-pressed",
        [this](GtkEventControllerKey*, guint key, guint, GdkModifierType) {
            return onKeyPressed(key);
        }));
    gtk_widget_add_controller(GTK_WIDGET(window), keys);
    // The page is looked up at the time of the call, so a later setContentView is followed; with
    // no page set the answer is null.
    menuBarFocus_ = std::make_unique<MenuBarFocus>(window, [this]() -> GtkWidget* {
        auto* page = dynamic_cast<NativeWebView*>(contentView_.get());
        return page != nullptr ? page->widget() : nullptr;
    });
    gtk_window_set_application(window, application);
}

// The callbacks and the menu bar helper go while the window still exists, so none of them runs on
// a half-destroyed object. Clearing the data makes of() answer null if something else still holds
// the GtkWindow. gtk_window_destroy sends no "close-request", so the delegate isn't asked here.
NativeWindow::~NativeWindow() {
    connections_.clear();
    menuBarFocus_.reset();
    g_object_set_data(G_OBJECT(window_.get()), dataKey, nullptr);
    gtk_window_destroy(window_.get());
}

NativeWindow* NativeWindow::of(GtkWindow* window) {
    return window != nullptr
               ? static_cast<NativeWindow*>(g_object_get_data(G_OBJECT(window), dataKey))
               : nullptr;
}

void NativeWindow::setTitle(const std::string& title) {
    gtk_window_set_title(window_.get(), title.c_str());
}

void NativeWindow::setBackgroundColor(platform::Color color) {
    // Kept for a page that arrives later: setContentView passes it on.
    background_ = color;
    if (auto* native = dynamic_cast<NativeWebView*>(contentView_.get())) {
        native->setBackgroundColor(color);
    }
    // Colour parts from 0 to 1 are rounded to whole steps: 0.5 gives 127.5 + 0.5 = 128, and 1
    // gives 255.5, which the cast cuts to 255.
    char css[160];
    std::snprintf(css, sizeof css, ".%s { background-color: rgba(%d, %d, %d, %.3f); }", cssClass,
                  static_cast<int>(color.red * 255 + 0.5),
                  static_cast<int>(color.green * 255 + 0.5),
                  static_cast<int>(color.blue * 255 + 0.5), color.alpha);
    // The provider joins the display once; later calls load new text into it, which replaces the
    // old rule.
    if (!css_) {
        css_ = GObjectRef<GtkCssProvider>::adopt(gtk_css_provider_new());
        gtk_style_context_add_provider_for_display(
            gtk_widget_get_display(GTK_WIDGET(window_.get())), GTK_STYLE_PROVIDER(css_.get()),
            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
#if GTK_CHECK_VERSION(4, 12, 0)
    gtk_css_provider_load_from_string(css_.get(), css);
#else
    gtk_css_provider_load_from_data(css_.get(), css, -1);
#endif
}

void NativeWindow::setContentView(std::shared_ptr<platform::WebView> view) {
    // Cast before the move below, which leaves `view` empty. A null view is allowed: the old page
    // is taken out and nothing takes its place.
    auto* native = dynamic_cast<NativeWebView*>(view.get());
    if (contentView_) {
        // Taken out of the box while contentView_ still keeps the old page alive.
        if (auto* previous = dynamic_cast<NativeWebView*>(contentView_.get())) {
            gtk_box_remove(GTK_BOX(content_), previous->widget());
        }
    }
    contentView_ = std::move(view);
    if (native != nullptr) {
        GtkWidget* widget = native->widget();
        gtk_widget_set_hexpand(widget, TRUE);
        gtk_widget_set_vexpand(widget, TRUE);
        gtk_box_append(GTK_BOX(content_), widget);
        // weak_from_this gives an empty pointer unless a shared_ptr already owns this window, so
        // the window must be shared before it gets its page, or the page can't find it.
        native->setWindow(weak_from_this());
        if (background_) {
            native->setBackgroundColor(*background_);
        }
    }
}

void NativeWindow::setDelegate(std::weak_ptr<platform::WindowDelegate> delegate) {
    delegate_ = std::move(delegate);
}

platform::Rect NativeWindow::frame() const {
    GtkWidget* widget = GTK_WIDGET(window_.get());
    double width = 0, height = 0;
    GdkSurface* surface = surfaceOf(window_.get());
    // Once mapped, the surface has the real size, including what the player has dragged it to.
    // Before that the size is an estimate from the widgets' natural sizes.
    if (surface != nullptr && gtk_widget_get_mapped(widget)) {
        width = gdk_surface_get_width(surface);
        height = gdk_surface_get_height(surface);
    } else {
        // Realized first: the window only gains its menu bar then, and that is part of it.
        gtk_widget_realize(widget);
        int minimum = 0, natural = 0;
        // The width is measured without a limit (-1), then the height for that width, since a
        // widget's height may depend on the width it gets.
        gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr,
                           nullptr);
        width = natural;
        gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, natural, &minimum, &natural, nullptr,
                           nullptr);
        height = natural;
    }
    // A position given to setFrameOrigin comes first. Otherwise the X server is asked, and where
    // that isn't possible the corner stays at 0, 0.
    platform::Point topLeft = x11Position_.value_or(platform::Point{});
    if (!x11Position_ && onX11(surface) && gtk_widget_get_mapped(widget)) {
        Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        ::Window child;
        int x = 0, y = 0;
        // Turns the window's own corner 0, 0 into root window coordinates.
        XTranslateCoordinates(display, gdk_x11_surface_get_xid(surface), DefaultRootWindow(display),
                              0, 0, &x, &y, &child);
        // X11 counts device pixels while the stored positions are logical: at scale 2, an x of 300
        // becomes 150.
        int scale = gdk_surface_get_scale_factor(surface);
        topLeft = {static_cast<double>(x) / scale, static_cast<double>(y) / scale};
    }
    return screens_.coordinates().rectFromX11(topLeft.x, topLeft.y, width, height);
}

void NativeWindow::setFrameOrigin(platform::Point origin) {
    // The height is needed to find the top-left corner that X11 places windows by. For a window
    // not yet shown, frame() measures it.
    double height = frame().size.height;
    x11Position_ = screens_.coordinates().topLeftInX11(origin, height);
    // Without a surface applyPosition has nothing to move.
    gtk_widget_realize(GTK_WIDGET(window_.get()));
    applyPosition();
}

void NativeWindow::applyPosition() {
    GdkSurface* surface = surfaceOf(window_.get());
    if (!x11Position_ || !onX11(surface)) {
        return;  // elsewhere the compositor places windows
    }
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    // The reverse of the division in frame(): a logical 150 at scale 2 moves the window to device
    // pixel 300.
    int scale = gdk_surface_get_scale_factor(surface);
    XMoveWindow(display, gdk_x11_surface_get_xid(surface),
                static_cast<int>(x11Position_->x * scale),
                static_cast<int>(x11Position_->y * scale));
    // Xlib queues requests; the flush sends the move now and not with some later one.
    XFlush(display);
}

platform::Rect NativeWindow::constrainFrameRect(platform::Rect proposed,
                                                const std::optional<platform::Screen>&) const {
    // The window manager keeps windows on screen by its own rule; nothing to add here.
    return proposed;
}

void NativeWindow::center() {
    // Without any screen there is nothing to centre on; the window manager decides.
}

void NativeWindow::showWithoutFocus() {
    // The user time and the hints are set on the surface, so it has to exist before the window is
    // mapped, and they have to be set before the window manager sees it.
    gtk_widget_realize(GTK_WIDGET(window_.get()));
    GdkSurface* surface = surfaceOf(window_.get());
    if (onX11(surface)) {
        gdk_x11_surface_set_user_time(surface, 0);  // a user time of 0: no focus when mapped
        if (inBackground_) {
            // Deprecated in GTK 4.18 with no replacement on X11; still what X11 offers.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gdk_x11_surface_set_skip_taskbar_hint(surface, TRUE);
            gdk_x11_surface_set_skip_pager_hint(surface, TRUE);
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
    }
    // Made visible and not presented, since gtk_window_present also asks for the focus.
    gtk_widget_set_visible(GTK_WIDGET(window_.get()), TRUE);
}

void NativeWindow::present() {
    if (inBackground_) {
        showWithoutFocus();
        return;
    }
    gtk_window_present(window_.get());
}

void NativeWindow::performClose() {
    // This raises "close-request", so the delegate can still refuse through onCloseRequest.
    gtk_window_close(window_.get());
}

void NativeWindow::miniaturize() {
    gtk_window_minimize(window_.get());
}

void NativeWindow::setContentSize(platform::Size size) {
    contentSize_ = size;
    applySizeRequest();
}

void NativeWindow::setContentMinSize(platform::Size size) {
    contentMinSize_ = size;
    applySizeRequest();
}

void NativeWindow::applySizeRequest() {
    GtkWindow* window = window_.get();
    bool fullScreen = gtk_window_is_fullscreen(window);
    platform::Size request = contentSize_;
    // With a content size of 1024 by 768 and a smallest size of 640 by 480, a resizable window
    // asks for 1024 by 768 until it is mapped and 640 by 480 afterwards. A fixed window, or one
    // without a smallest size, keeps asking for 1024 by 768.
    if (resizable_ && mapped_ && contentMinSize_) {
        request = *contentMinSize_;
    }
    // A window whose size is fixed can't grow to the monitor's: X11 window managers keep it at
    // its fixed size even while they call it full screen.
    gtk_window_set_resizable(window, fullScreen || resizable_ ? TRUE : FALSE);
    if (fullScreen) {
        // A request of -1 lifts the limit, so the content takes whatever size the monitor gives.
        gtk_widget_set_size_request(content_, -1, -1);
    } else {
        gtk_widget_set_size_request(content_, static_cast<int>(request.width),
                                    static_cast<int>(request.height));
    }
}

void NativeWindow::setFullScreen(bool fullScreen) {
    if (fullScreen == isFullScreen()) {
        return;
    }
    if (fullScreen) {
        // The limits are lifted before the request, since the window manager may judge it by the
        // size hints it has at that moment.
        gtk_window_set_resizable(window_.get(), TRUE);
        gtk_widget_set_size_request(content_, -1, -1);
        gtk_window_fullscreen(window_.get());
    } else {
        // The limits come back in onFullScreenChanged, once GTK reports that full screen has
        // ended.
        gtk_window_unfullscreen(window_.get());
    }
}

bool NativeWindow::isFullScreen() const {
    return gtk_window_is_fullscreen(window_.get()) != FALSE;
}

void NativeWindow::onFullScreenChanged() {
    // Reached from the "notify::fullscreened" signal, so it also covers changes that didn't start
    // in setFullScreen, such as the window manager's own. The state is read afresh from GTK.
    bool fullScreen = isFullScreen();
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_.get()),
                                            fullScreen ? FALSE : TRUE);
    applySizeRequest();
    if (auto* page = dynamic_cast<NativeWebView*>(contentView_.get()); page && !fullScreen) {
        // The page's own full screen ends with the window's, however the player left it.
        page->leaveDocumentFullScreen();
    }
}

gboolean NativeWindow::onKeyPressed(guint key) {
    if (key == GDK_KEY_Escape && isFullScreen()) {
        setFullScreen(false);
        // TRUE ends the key's journey here; outside full screen Escape goes on to the page.
        return TRUE;
    }
    return FALSE;
}

gboolean NativeWindow::onCloseRequest() {
    auto delegate = delegate_.lock();
    // With the delegate gone nobody can object, so the window closes. The locked pointer keeps a
    // live delegate in place during the call.
    bool close = !delegate || delegate->windowShouldClose();
    return close ? FALSE : TRUE;  // TRUE stops the close
}

}  // namespace qm::gtk
