#pragma once

#include "platform/WebView.h"

namespace qm {

// What a page may have of the engine's permissions: no more than a browser tab would give it
// without asking, and reading the clipboard only for the player's own press.
struct PermissionPolicy {
    // The time after a press in which the page's clipboard read counts as that press's: the
    // five seconds browsers give a press to start what needs one.
    static constexpr double pressLifetime = 5.0;

    static bool grants(const platform::PermissionRequest& request);
};

}  // namespace qm
