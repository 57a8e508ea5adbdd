#pragma once

// A main queue for tests: work waits until the test runs it. The main thread is the one that made
// the queue unless the test names another.

#include "platform/dispatch/MainQueue.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

namespace kestrova::platform {

class ManualMainQueue final : public MainQueue {
public:
    ManualMainQueue();

    bool isMainThread() const override;
    void async(std::function<void()> work) override;

    void setMainThread(std::thread::id thread);
    /// Runs queued work on the calling thread until none is left, including work queued meanwhile.
    /// Returns how many pieces of work ran.
    std::size_t runPending();
    /// Waits until some work is queued; false when none came within `timeout`.
    bool waitForWork(std::chrono::milliseconds timeout);
    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable workQueued_;
    std::deque<std::function<void()>> work_;
    std::thread::id mainThread_;
};

} // namespace kestrova::platform
