#pragma once

// A main queue for tests: work waits until the test runs it, and delayed work until the test moves
// the queue's own time on. The main thread is the one that made the queue unless the test names
// another.

#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/ManualSchedule.hpp"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>

namespace kestrova::platform {

class ManualMainQueue final : public MainQueue {
public:
    ManualMainQueue();

    bool isMainThread() const override;
    void async(Work work) override;
    void asyncAfter(Duration delay, Work work) override;

    void setMainThread(std::thread::id thread);
    /// Runs the work due on the calling thread until none is left, including work queued meanwhile.
    /// Returns how many pieces of work ran.
    std::size_t runPending() { return schedule_.runDue(); }
    /// Moves the queue's time on by `seconds`, running the work due on the way in time order.
    std::size_t advance(double seconds) { return schedule_.advance(seconds); }
    /// Waits until some work is queued; false when none came within `timeout`.
    bool waitForWork(std::chrono::milliseconds timeout) { return schedule_.waitForWork(timeout); }
    std::size_t pendingCount() const { return schedule_.pendingCount(); }

private:
    mutable std::mutex mutex_;
    std::thread::id mainThread_;
    ManualSchedule schedule_;
};

} // namespace kestrova::platform
