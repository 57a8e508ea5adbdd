/*
 * Runs queued work on a virtual clock that only `advance` moves. `add` stamps work with the
 * current time, and both `runDue` and `advance` go through `runDueAt`, which takes pieces off the
 * list one by one. One mutex guards list and clock, and is released while work runs so that work
 * can call `add`.
 */
#include "platform/dispatch/ManualSchedule.hpp"

#include <algorithm>

namespace kestrova::platform {

void ManualSchedule::add(double delay, Work work) {
    {
        std::lock_guard lock(mutex_);
        work_.add(now_, delay, std::move(work));
    }
    workAdded_.notify_all();
}

std::size_t ManualSchedule::runDue() {
    std::unique_lock lock(mutex_);
    const double now = now_;
    lock.unlock();
    return runDueAt(now);
}

std::size_t ManualSchedule::runDueAt(double time) {
    std::size_t count = 0;
    std::unique_lock lock(mutex_);
    while (Work work = work_.takeDue(time)) {
        lock.unlock();
        work();
        // Destroys the captures while unlocked, since a destructor there may call back into the
        // schedule.
        work = nullptr;
        ++count;
        lock.lock();
    }
    return count;
}

std::size_t ManualSchedule::advance(double seconds) {
    std::unique_lock lock(mutex_);
    // From time 10, advancing 5 gives target 15: work due at 12 runs with the clock at 12, and a
    // follow-up it adds with delay 2 runs at 14, but one with delay 4 waits for 16.
    const double target = seconds > 0 ? now_ + seconds : now_;
    std::size_t count = 0;
    while (true) {
        const auto due = work_.nextDue();
        if (!due || *due > target) {
            break;
        }
        // Overdue work must not turn the clock back.
        now_ = std::max(now_, *due);
        const double time = now_;
        lock.unlock();
        count += runDueAt(time);
        lock.lock();
    }
    now_ = target;
    return count;
}

bool ManualSchedule::waitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return workAdded_.wait_for(lock, timeout, [this] { return work_.size() > 0; });
}

std::size_t ManualSchedule::pendingCount() const {
    std::lock_guard lock(mutex_);
    return work_.size();
}

} // namespace kestrova::platform
