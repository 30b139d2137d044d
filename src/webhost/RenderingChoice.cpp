/*
 * Decides from the setting and the software flag whether to composite, watch for WebGL and pace
 * frames, and derives the frame period.
 */
#include "webhost/RenderingChoice.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
constexpr double defaultRefreshRate = 60;
// Rates outside this range are a screen's misreport, not a refresh rate.
constexpr double lowestRefreshRate = 20;
constexpr double highestRefreshRate = 1000;
}  // namespace

// The setting matters only with software rendering, where "software" switches the watch off and so
// keeps compositing off.
RenderingChoice::RenderingChoice(const std::string& setting, bool softwareRendering)
    : composited_(!softwareRendering),
      watching_(softwareRendering && setting != "software"),
      pacing_(softwareRendering) {}

bool RenderingChoice::pageMadeWebGLContext() {
    if (composited_ || !watching_) {
        return false;
    }
    // Setting this makes later calls return false; pacing_ is left as it was.
    composited_ = true;
    return true;
}

// Screens at 60 and 144 give 1000 / 144, about 6.94 ms; an empty list gives about 16.67.
double RenderingChoice::framePeriod(const std::vector<platform::Screen>& screens) {
    double fastest = 0;
    for (const platform::Screen& screen : screens) {
        double rate = screen.refreshRate;
        if (std::isfinite(rate) && rate >= lowestRefreshRate && rate <= highestRefreshRate) {
            fastest = std::max(fastest, rate);
        }
    }
    return 1000.0 / (fastest > 0 ? fastest : defaultRefreshRate);
}

}  // namespace qm
