#pragma once

#include "platform/ScreenReaders.h"

namespace qm::gtk {

// What a screen reader reaches of a GTK program and its WebKitGTK web view.
class NativeScreenReaders final : public platform::ScreenReaders {
  public:
    // Unless GTK_A11Y=none turned GTK's accessibility off.
    bool accessibilityOn() const override;
    // WebKitGTK hangs the page's tree under the web view through GTK's AT-SPI socket, which GTK
    // has had since 4.14: both the GTK the program was built with and the one it runs with must
    // have it (the engine is built with the system's GTK, as the program is).
    bool pageTreeInWindow() const override;
};

}  // namespace qm::gtk
