#pragma once

// The work of a manual queue on a virtual time of its own: nothing runs until a test runs what is
// due or moves the time on. Work may be handed over from any thread.

#include "platform/dispatch/TimedWorkList.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace kestrova::platform {

class ManualSchedule {
public:
    using Work = TimedWorkList::Work;

    void add(double delay, Work work);
    /// Runs on the calling thread, in order, the work due at the current time, including work it
    /// makes due meanwhile. Returns how many pieces ran.
    std::size_t runDue();
    /// Moves the time on by `seconds`, running the work due on the way at its own time, in time
    /// order. Returns how many pieces ran.
    std::size_t advance(double seconds);
    /// Waits until some work is handed over; false when none came within `timeout`.
    bool waitForWork(std::chrono::milliseconds timeout);
    /// Work not yet run, delayed work included.
    std::size_t pendingCount() const;

private:
    std::size_t runDueAt(double time);

    mutable std::mutex mutex_;
    std::condition_variable workAdded_;
    TimedWorkList work_;
    double now_ = 0;
};

} // namespace kestrova::platform
