/*
 * Collects work posted from other threads and runs it on the thread that calls runUntil or
 * fireTimers. One mutex guards both lists and is released before a callback runs.
 */
#include "support/FakeMainThread.h"

#include <cmath>

namespace qm::updates::test {

void FakeMainThread::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    posted_.notify_all();
}

void FakeMainThread::asyncAfter(double seconds, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    timerDelays.push_back(std::chrono::milliseconds(std::llround(seconds * 1000.0)));
    timers_.push_back(std::move(work));
}

double FakeMainThread::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool FakeMainThread::runUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        std::function<void()> next;
        {
            std::unique_lock lock(mutex_);
            // The predicate is checked even past the deadline, so queued work still runs and only
            // an empty queue times out.
            if (!posted_.wait_until(lock, deadline, [this] { return !work_.empty(); })) {
                return done();
            }
            next = std::move(work_.front());
            work_.pop_front();
        }
        // Run unlocked, because the work may itself call async.
        next();
    }
    return true;
}

void FakeMainThread::fireTimers() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        // Timers added by these callbacks land in the emptied list and wait for the next
        // fireTimers.
        due.swap(timers_);
    }
    for (auto& timer : due) {
        timer();
    }
}

}  // namespace qm::updates::test
