#pragma once

#include <cstdio>
#include <cstdlib>

namespace qm::fuzz {

// A broken invariant must stop the run as a crash, so libFuzzer keeps the input that did it.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace qm::fuzz
