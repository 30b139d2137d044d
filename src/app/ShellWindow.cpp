#include "app/ShellWindow.h"

namespace qm {

namespace {

constexpr double offScreenGap = 2000;
constexpr double centringFactor = 0.5;

}  // namespace

platform::Rect ShellWindow::constrainFrameRect(
    platform::Rect proposed, const std::optional<platform::Screen>& screen) const {
    if (automationMode_) {
        return proposed;
    }
    return window_->constrainFrameRect(proposed, screen);
}

void ShellWindow::setFrameOrigin(platform::Point origin, const platform::Screens& screens) {
    platform::Rect proposed{origin, window_->frame().size};
    window_->setFrameOrigin(constrainFrameRect(proposed, screens.mainScreen()).origin);
}

void placeOnPointerScreen(ShellWindow& window, const platform::Screens& screens) {
    platform::Point pointer = screens.mouseLocation();
    std::optional<platform::Screen> chosen;
    for (const platform::Screen& screen : screens.screens()) {
        if (screen.frame.containsMouse(pointer)) {
            chosen = screen;
            break;
        }
    }
    if (!chosen) {
        chosen = screens.mainScreen();
    }
    if (!chosen) {
        window.window().center();
        return;
    }
    const platform::Rect& visible = chosen->visibleFrame;
    platform::Size size = window.window().frame().size;
    window.setFrameOrigin({visible.midX() - size.width * centringFactor,
                           visible.midY() - size.height * centringFactor},
                          screens);
}

void placeOffScreen(ShellWindow& window, const platform::Screens& screens) {
    platform::Rect all = platform::Rect::null();
    for (const platform::Screen& screen : screens.screens()) {
        all = all.united(screen.frame);
    }
    double x = all.isNull() ? offScreenGap : all.maxX() + offScreenGap;
    double y = all.isNull() ? 0 : all.minY();
    window.setFrameOrigin({x, y}, screens);
    window.window().showWithoutFocus();
}

}  // namespace qm
