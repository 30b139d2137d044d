#pragma once

#include <string>

#include "platform/WebView.h"
#include "scheme/GameScheme.h"

namespace qm {

// The page the game starts at: game://app/index.html.
inline std::string startURL() {
    return std::string(GameScheme::name) + "://" + std::string(GameScheme::host) + "/index.html";
}

// The request for the start page, at launch and after the page's process has ended.
inline platform::URLRequest startRequest() {
    return {startURL(), 60};
}

}  // namespace qm
