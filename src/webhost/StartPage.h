#pragma once

#include <string>
#include <string_view>

#include "platform/WebView.h"
#include "scheme/GameScheme.h"

namespace qm {

// The start page's file in the game's web folder.
inline constexpr std::string_view startFile = "index.html";

// The page the game starts at: game://app/index.html.
inline std::string startURL() {
    return std::string(GameScheme::name) + "://" + std::string(GameScheme::host) + "/" +
           std::string(startFile);
}

// The request for the start page, at launch and after the page's process has ended.
inline platform::URLRequest startRequest() {
    return {startURL(), 60};
}

}  // namespace qm
