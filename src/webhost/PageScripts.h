#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/WebView.h"

namespace qm {

// The scripts the shell puts into every page load, and which of them a load gets.
class PageScripts {
  public:
    static std::string platformScript(const std::string& platformText);
    static const std::string& consoleForwardScript();
    static const std::string& audioMuteScript();
    static const std::string& selectionStyleScript();
    static const std::string& webGLWatchScript();
    static std::string framePacingScript(double periodMilliseconds);
    // For a game that asked for threads: `crossOriginIsolated` reads true, as the isolation
    // headers it is served with would make it in a browser.
    static platform::UserScript crossOriginIsolationScript();

    // In order: platform, bridge (when given), console forwarding (when logging the page),
    // audio muting (in automation mode), WebGL watching (when asked), frame pacing (when given
    // a period, in milliseconds), selection style. All but the last run at document start; all
    // of them in the main frame only.
    static std::vector<platform::UserScript> userScripts(const std::string& platformText,
                                                         const std::optional<std::string>& bridge,
                                                         bool logPage, bool automationMode,
                                                         bool watchWebGL = false,
                                                         std::optional<double> framePeriod = {});
};

}  // namespace qm
