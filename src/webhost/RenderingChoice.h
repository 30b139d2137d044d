#pragma once

#include <string>
#include <vector>

#include "platform/Screens.h"

namespace qm {

// Whether the page's layers are composited with GL, over one run. Without a GPU compositing
// costs a DOM page more than half its frames, so the page starts without it; but a WebGL canvas
// is then drawn with GL on the processor and copied back each frame, a quarter slower than
// composited. So the page's first WebGL context turns compositing on, for the rest of the run,
// unless the game asked for software rendering itself.
class RenderingChoice {
  public:
    // `setting`: info.json's "Rendering"; `softwareRendering`: what the program chose from it.
    RenderingChoice(const std::string& setting, bool softwareRendering);

    bool composited() const { return composited_; }
    // The page starts without compositing and is watched for its first WebGL context.
    bool watchesForWebGL() const { return watching_; }
    // Without compositing the engine runs animation frames faster than the display refreshes,
    // so the page's frame callbacks are held to the refresh period.
    bool pacesFrames() const { return pacing_; }

    // The page made a WebGL context. True when compositing is to be turned on now (once).
    bool pageMadeWebGLContext();

    // The shortest time between two animation frames, in milliseconds: the refresh period of
    // the fastest screen, so that no screen gets fewer frames than it shows; 60 per second when
    // no screen tells its rate.
    static double framePeriod(const std::vector<platform::Screen>& screens);

  private:
    bool composited_;
    bool watching_;
    bool pacing_;
};

}  // namespace qm
