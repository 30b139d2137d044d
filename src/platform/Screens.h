#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"

namespace qm::platform {

struct Screen {
    Rect frame;
    Rect visibleFrame;       // without panels and docks
    double refreshRate = 0;  // frames per second; 0 when the screen doesn't tell
};

class Screens {
  public:
    virtual ~Screens() = default;
    // In the platform's order; the primary screen is not necessarily first.
    virtual std::vector<Screen> screens() const = 0;
    virtual std::optional<Screen> mainScreen() const = 0;
    virtual Point mouseLocation() const = 0;
};

}  // namespace qm::platform
