#pragma once

#include <chrono>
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

    // The variable that shortens the window in which the watcher of a relaunch waits for the
    // new build's proof (whole seconds), so a test of a build that never loads its page
    // need not wait a minute.
    static constexpr const char* windowVariable = "QUILLMERE_TEST_PROOF_WINDOW";
    static std::chrono::seconds proofWindow(std::chrono::seconds normal);
};

}  // namespace qm::updates
