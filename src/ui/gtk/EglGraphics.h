#pragma once

#include <optional>

#include "platform/Graphics.h"

namespace qm::gtk {

// Tells a GPU from software rendering through EGL, the way GTK and WebKit reach GL, without
// making a GL context (a few milliseconds), and chooses GTK's renderer.
class EglGraphics final : public platform::Graphics {
  public:
    std::optional<bool> hasHardwareRendering() override;
    void useSoftwareRendering() override;
};

}  // namespace qm::gtk
