#pragma once

#include "platform/WebView.h"

namespace qm {

inline constexpr const char* startURL = "game://app/index.html";

// The request for the start page, at launch and after the page's process has ended.
inline platform::URLRequest startRequest() {
    return {startURL, 60};
}

}  // namespace qm
