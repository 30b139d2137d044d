#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "updates/engine/UpdateEngineConfig.h"

namespace qm::updates {

// The old build's watch over the new build's first start. The new build proves itself by
// loading its page, but a build that can't run at all (a library missing, an instruction the
// processor lacks) never runs the code that would prove or disprove anything. So the relaunch
// leaves a watcher behind, made of the old program, which knows its code runs: it waits on the
// new process and on the proof, and when the new build ends, is killed, can't be executed, or
// misses its window before its page loads, it puts the old tree back, marks the new build bad,
// logs one line, and starts the old build in its place.
class FirstStartWatch {
  public:
    using Log = std::function<void(const std::string&)>;

    struct Timing {
        std::chrono::seconds window{60};  // the proof's own window
        // Beyond the window: the new build starts its window a little after it was started,
        // and a build that missed it gets this long to quit before it is killed.
        std::chrono::seconds grace{10};
        std::chrono::milliseconds tick{200};  // how often the state file is looked at
    };

    enum class Verdict {
        Settled,     // proven, or decided by another start: the watcher just ends
        RolledBack,  // the old build is back: start it
        Undecided,   // another copy kept the install lock: the next start decides
    };

    FirstStartWatch(UpdateEngineConfig config, Log log, Timing timing);

    // Right before this process is replaced by the new build: forks the watcher, which lives
    // on in a session of its own, and returns in this process at once. After a rollback the
    // watcher calls startOld, which replaces it with the old build. Does nothing when no
    // install is pending (the watcher would have nothing to watch) or the fork fails.
    void spawn(const std::function<void()>& startOld) const;

    // The watch itself, over the process behind `pidfd` (a pidfd_open of it).
    Verdict watch(int pidfd) const;

  private:
    UpdateEngineConfig config_;
    Log log_;
    Timing timing_;
};

}  // namespace qm::updates
