#pragma once

namespace qm::platform {

// What the desktop's screen readers can reach of the program.
class ScreenReaders {
  public:
    virtual ~ScreenReaders() = default;
    // Whether the program is on the desktop's accessibility bus at all; the player (or a test)
    // may turn that off.
    virtual bool accessibilityOn() const = 0;
    // Whether the engine hangs the page's own accessibility tree under the web view, where a
    // screen reader walking the window finds it and reads the page by itself.
    virtual bool pageTreeInWindow() const = 0;
};

}  // namespace qm::platform
