#pragma once

#include <string_view>

namespace qm::updates {

// Named steps of an install at which a test can have the process killed outright, to show that
// every step leaves one whole build in place. Only builds with the end-to-end tests compile the
// check in; everywhere else `reach` does nothing.
class FaultPoint {
  public:
    // The variable that names the step to die at.
    static constexpr const char* variable = "QUILLMERE_TEST_KILL_AT";

    // Kills the process with SIGKILL when the variable names `step`.
    static void reach(std::string_view step);
};

}  // namespace qm::updates
