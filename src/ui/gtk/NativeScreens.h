#pragma once

#include "platform/Screens.h"
#include "ui/gtk/X11Coordinates.h"

namespace qm::gtk {

// The monitors of the default display, with the pointer read from X11. Elsewhere (Wayland)
// the compositor places windows and the pointer reads as the primary screen's centre.
class NativeScreens final : public platform::Screens {
  public:
    std::vector<platform::Screen> screens() const override;
    std::optional<platform::Screen> mainScreen() const override;
    platform::Point mouseLocation() const override;

    X11Coordinates coordinates() const;
};

}  // namespace qm::gtk
