#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Geometry.h"

namespace qm::platform {

class WebView;
struct Screen;

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
};

enum StyleMask : unsigned {
    StyleMaskTitled = 1u << 0,
    StyleMaskClosable = 1u << 1,
    StyleMaskMiniaturizable = 1u << 2,
    StyleMaskResizable = 1u << 3,
};

class WindowDelegate {
  public:
    virtual ~WindowDelegate() = default;
    // The close button was pressed; false keeps the window open.
    virtual bool windowShouldClose() = 0;
};

class Window {
  public:
    virtual ~Window() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setBackgroundColor(Color color) = 0;
    virtual void setContentView(std::shared_ptr<WebView> view) = 0;
    virtual void setDelegate(std::weak_ptr<WindowDelegate> delegate) = 0;

    // The whole window, title bar included.
    virtual Rect frame() const = 0;
    virtual void setFrameOrigin(Point origin) = 0;
    // The platform's own rule for keeping a window on a screen.
    virtual Rect constrainFrameRect(Rect proposed, const std::optional<Screen>& screen) const = 0;
    virtual void center() = 0;
    // Shows the window in front of the others and gives it the focus.
    virtual void present() = 0;
    // Shows the window without activating the application or taking the focus.
    virtual void showWithoutFocus() = 0;

    virtual void performClose() = 0;
    virtual void miniaturize() = 0;

    // The page's size, the window growing or shrinking around it.
    virtual void setContentSize(Size size) = 0;
    // The smallest page the player can resize a resizable window to.
    virtual void setContentMinSize(Size size) = 0;
    // Full screen: the page fills the monitor and nothing else of the window shows.
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isFullScreen() const = 0;
};

}  // namespace qm::platform
