#pragma once

#include "platform/Geometry.h"

namespace qm::gtk {

// Converts between X11 root coordinates (origin top-left, y down) and the core's screen
// coordinates (origin bottom-left of the primary screen, y up). Both are in logical pixels.
class X11Coordinates {
  public:
    // `primary` is the primary monitor's geometry in X11 coordinates.
    explicit X11Coordinates(platform::Rect primary) : primary_(primary) {}

    platform::Point pointFromX11(double x, double y) const;
    // A rectangle given by its X11 top-left corner and size.
    platform::Rect rectFromX11(double x, double y, double width, double height) const;
    // The X11 top-left corner of a rectangle with this origin (bottom-left) and height.
    platform::Point topLeftInX11(platform::Point origin, double height) const;

  private:
    platform::Rect primary_;
};

}  // namespace qm::gtk
