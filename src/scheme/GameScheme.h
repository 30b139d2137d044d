#pragma once

#include <string_view>

namespace qm {

// The private scheme the game is served under, and its one host: every game address is
// game://app/<path>. Written here alone; the start page, the navigation rules and the scheme's
// registration read it.
struct GameScheme {
    static constexpr std::string_view name = "game";
    static constexpr std::string_view host = "app";
};

}  // namespace qm
