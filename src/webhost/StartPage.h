#pragma once

#include <string_view>

#include "platform/WebView.h"

namespace qm {

inline constexpr const char* startURL = "game://app/index.html";
// The start page's file in the game's web folder.
inline constexpr std::string_view startFile = "index.html";
static_assert(std::string_view(startURL).ends_with(startFile));

// The request for the start page, at launch and after the page's process has ended.
inline platform::URLRequest startRequest() {
    return {startURL, 60};
}

}  // namespace qm
