/*
 * Flips the y axis about the primary monitor's bottom edge and shifts x by its left edge.
 */
#include "ui/gtk/X11Coordinates.h"

namespace qm::gtk {

platform::Point X11Coordinates::pointFromX11(double x, double y) const {
    return {x - primary_.origin.x, primary_.origin.y + primary_.size.height - y};
}

platform::Rect X11Coordinates::rectFromX11(double x, double y, double width, double height) const {
    // The bottom-left corner becomes the origin. With a 1080-high primary at 0,0, a rectangle at
    // 10,20 sized 300 by 200 gets origin 10,860, as 1080 - 220 = 860.
    return {pointFromX11(x, y + height), {width, height}};
}

platform::Point X11Coordinates::topLeftInX11(platform::Point origin, double height) const {
    // The inverse of rectFromX11: 1080 - (860 + 200) gives back 20.
    return {origin.x + primary_.origin.x,
            primary_.origin.y + primary_.size.height - (origin.y + height)};
}

}  // namespace qm::gtk
