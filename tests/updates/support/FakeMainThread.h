#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/MainQueue.h"

namespace qm::updates::test {

// The test's own thread plays the main loop: posted work waits until runUntil runs it there.
// Timers never fire by themselves; fireTimers runs the ones due so far.
class FakeMainThread final : public platform::MainQueue {
  public:
    void async(std::function<void()> work) override;
    void asyncAfter(double seconds, std::function<void()> work) override;
    double now() const override;

    // Runs posted work until done() holds; false when the time ran out first.
    bool runUntil(const std::function<bool()>& done, std::chrono::seconds timeout);
    void fireTimers();

    std::vector<std::chrono::milliseconds> timerDelays;

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> work_;
    std::vector<std::function<void()>> timers_;
};

}  // namespace qm::updates::test
