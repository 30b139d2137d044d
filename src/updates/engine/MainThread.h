#pragma once

#include <chrono>
#include <functional>

namespace qm::updates {

// The front end's main loop, as the engine sees it. Both calls may come from any thread; the
// work always runs on the main thread, later, never inside the call.
class MainThread {
  public:
    virtual ~MainThread() = default;
    virtual void post(std::function<void()> work) = 0;
    virtual void postAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

}  // namespace qm::updates
