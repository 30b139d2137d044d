/*
 * Sizes and places the game's window, either centred on the screen under the pointer or beyond all
 * screens. Moves to a computed point go through setFrameOrigin, which has the proposed frame
 * constrained first; automation mode skips that constraint, and the off-screen placement relies on
 * this. The pointer's screen is looked up anew on each call, so fitting and centring can choose
 * different screens if the pointer moves in between. Fitting belongs before centring, which reads
 * the frame size as it then stands.
 */
#include "app/ShellWindow.h"

#include <algorithm>
#include <cmath>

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

namespace {

// The screen under the pointer, else the main one; none when there are no screens.
std::optional<platform::Screen> pointerScreen(const platform::Screens& screens) {
    platform::Point pointer = screens.mouseLocation();
    for (const platform::Screen& screen : screens.screens()) {
        if (screen.frame.containsMouse(pointer)) {
            return screen;
        }
    }
    return screens.mainScreen();
}

}  // namespace

platform::Size fittedContentSize(platform::Size content, platform::Size chrome,
                                 const platform::Rect& visible) {
    auto fit = [](double wanted, double around, double available) {
        // With 800 wanted, 60 around and 768 available, the room is 708 and the page gets 708;
        // with 700 wanted it keeps 700. Rounding down keeps the result within a fractional room.
        double room = available - around;
        // An area too small even for the window's own parts leaves the page as it is: there is
        // no size that would make the window fit.
        return room > 0 && wanted > room ? std::floor(room) : wanted;
    };
    return {fit(content.width, chrome.width, visible.size.width),
            fit(content.height, chrome.height, visible.size.height)};
}

platform::Size fitOnPointerScreen(ShellWindow& window, const platform::Screens& screens,
                                  platform::Size content) {
    std::optional<platform::Screen> chosen = pointerScreen(screens);
    if (!chosen) {
        return content;
    }
    platform::Size frame = window.window().frame().size;
    // Held at zero because a frame smaller than the page would count as negative chrome and let
    // the page outgrow the visible area.
    platform::Size chrome{std::max(0.0, frame.width - content.width),
                          std::max(0.0, frame.height - content.height)};
    platform::Size fitted = fittedContentSize(content, chrome, chosen->visibleFrame);
    if (!(fitted == content)) {
        window.window().setContentSize(fitted);
    }
    return fitted;
}

void placeOnPointerScreen(ShellWindow& window, const platform::Screens& screens) {
    std::optional<platform::Screen> chosen = pointerScreen(screens);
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
    // Screens spanning 0 to 1920 and 1920 to 4480 give x = 6480; with no screens the union stays
    // null and x is 2000.
    double x = all.isNull() ? offScreenGap : all.maxX() + offScreenGap;
    double y = all.isNull() ? 0 : all.minY();
    window.setFrameOrigin({x, y}, screens);
    // Shown only after the move, so the window doesn't first appear at its old place.
    window.window().showWithoutFocus();
}

}  // namespace qm
