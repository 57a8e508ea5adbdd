#pragma once

// The loop behind the real queues: work is added from any thread and run, as it falls due on the
// monotonic clock, by the one thread inside `run`.

#include "platform/dispatch/TimedWorkList.hpp"

#include <condition_variable>
#include <mutex>

namespace kestrova::platform {

class WorkLoop {
public:
    using Work = TimedWorkList::Work;

    void add(double delay, Work work);
    /// Runs work on the calling thread as it falls due until `stop`; then runs what is due by then
    /// (and whatever that work makes due at once) and returns. Work not yet due stays.
    void run();
    /// Makes `run` return once the work under way and the work due have run; a `stop` before `run`
    /// makes the next `run` do only that.
    void stop();

private:
    static double monotonicSeconds();
    /// Runs everything due now, unlocking around each piece.
    void runDue(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    TimedWorkList work_;
    bool stopping_ = false;
};

} // namespace kestrova::platform
