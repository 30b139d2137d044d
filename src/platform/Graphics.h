#pragma once

#include <optional>

namespace qm::platform {

// How the display draws the application's windows.
class Graphics {
  public:
    virtual ~Graphics() = default;
    // Whether a GPU draws them. False when drawing falls back to the processor (no GPU, or a
    // virtual display such as Xvfb), where every GL frame costs processor time and memory;
    // absent when it can't be told.
    virtual std::optional<bool> hasHardwareRendering() = 0;
    // Draws the application's windows without GL. Only before the application runs.
    virtual void useSoftwareRendering() = 0;
};

}  // namespace qm::platform
