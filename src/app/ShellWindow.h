#pragma once

#include <memory>
#include <optional>

#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "platform/Window.h"

namespace qm {

// The game's one window. In automation mode it accepts every frame it is given, so a window
// placed beyond all screens stays there.
class ShellWindow {
  public:
    ShellWindow(std::shared_ptr<platform::Window> window, bool automationMode)
        : window_(std::move(window)), automationMode_(automationMode) {}

    platform::Window& window() const { return *window_; }

    platform::Rect constrainFrameRect(platform::Rect proposed,
                                      const std::optional<platform::Screen>& screen) const;

    // Moves the window, keeping its size, through the frame constraint.
    void setFrameOrigin(platform::Point origin, const platform::Screens& screens);

  private:
    std::shared_ptr<platform::Window> window_;
    const bool automationMode_;
};

// The page's size in a window that fits the usable area `visible` of a screen: `content` where it
// fits, else as much as the area leaves beside the window's own parts (`chrome`, its title and
// menu bars), each side on its own.
platform::Size fittedContentSize(platform::Size content, platform::Size chrome,
                                 const platform::Rect& visible);

// Makes a window whose page is `content` fit the usable area of the screen under the pointer,
// shrinking the page where it would not; gives the page's size. Centring is left to
// placeOnPointerScreen.
platform::Size fitOnPointerScreen(ShellWindow& window, const platform::Screens& screens,
                                  platform::Size content);

// Centres the window in the usable area of the screen under the pointer.
void placeOnPointerScreen(ShellWindow& window, const platform::Screens& screens);

// Puts the window 2000 points beyond the right edge of all screens and shows it there
// without taking the focus.
void placeOffScreen(ShellWindow& window, const platform::Screens& screens);

}  // namespace qm
