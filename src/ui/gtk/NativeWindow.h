#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "platform/Window.h"
#include "ui/gtk/Holders.h"
#include "ui/gtk/SignalConnection.h"

namespace qm::gtk {

class MenuBarFocus;
class NativeScreens;

// A GtkApplicationWindow whose content area keeps the content size even while the web view
// in it is hidden, so the background colour shows until the page has loaded.
class NativeWindow final : public platform::Window,
                           public std::enable_shared_from_this<NativeWindow> {
  public:
    // `inBackground`: an automation run's window, which has no taskbar entry and never takes
    // the focus.
    NativeWindow(GtkApplication* application, const NativeScreens& screens,
                 platform::Size contentSize, unsigned styleMask, bool inBackground);
    ~NativeWindow() override;

    void setTitle(const std::string& title) override;
    void setBackgroundColor(platform::Color color) override;
    void setContentView(std::shared_ptr<platform::WebView> view) override;
    void setDelegate(std::weak_ptr<platform::WindowDelegate> delegate) override;

    platform::Rect frame() const override;
    void setFrameOrigin(platform::Point origin) override;
    platform::Rect constrainFrameRect(platform::Rect proposed,
                                      const std::optional<platform::Screen>& screen) const override;
    void center() override;
    void present() override;
    void showWithoutFocus() override;
    void performClose() override;
    void miniaturize() override;
    void setContentSize(platform::Size size) override;
    void setContentMinSize(platform::Size size) override;
    void setFullScreen(bool fullScreen) override;
    bool isFullScreen() const override;

    GtkWindow* gtkWindow() const { return window_.get(); }
    const std::shared_ptr<platform::WebView>& contentView() const { return contentView_; }
    // The NativeWindow showing a GtkWindow, or null for a window of GTK's own (a dialog).
    static NativeWindow* of(GtkWindow* window);

  private:
    gboolean onCloseRequest();
    void applyPosition();
    // The size the content area asks for: the page's until the window is shown, then the
    // smallest page a resizable window keeps, and nothing while full screen.
    void applySizeRequest();
    void onFullScreenChanged();
    gboolean onKeyPressed(guint key);

    GObjectRef<GtkWindow> window_;
    GtkWidget* content_;  // owned by the window
    GObjectRef<GtkCssProvider> css_;
    const NativeScreens& screens_;
    const bool inBackground_;
    const bool resizable_;
    platform::Size contentSize_;
    std::optional<platform::Size> contentMinSize_;
    bool mapped_ = false;
    std::vector<SignalConnection> connections_;
    std::unique_ptr<MenuBarFocus> menuBarFocus_;
    std::weak_ptr<platform::WindowDelegate> delegate_;
    std::shared_ptr<platform::WebView> contentView_;
    std::optional<platform::Color> background_;
    // Where the window's top-left corner goes, in X11 root coordinates (logical pixels).
    std::optional<platform::Point> x11Position_;
};

}  // namespace qm::gtk
