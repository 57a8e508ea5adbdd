/*
 * Adapts a main queue and a clock to the schedule the windows use, adding cancellation to the
 * queue's delayed work.
 */
#include "app/ports/QueueMainSchedule.hpp"

#include <utility>

namespace kestrova {

QueueMainSchedule::QueueMainSchedule(std::shared_ptr<platform::MainQueue> queue,
                                     std::shared_ptr<platform::Clock> clock)
    : queue_(std::move(queue)), clock_(std::move(clock)) {}

bool QueueMainSchedule::isMainThread() const {
    return queue_->isMainThread();
}

DelayToken QueueMainSchedule::after(double seconds, Work work) {
    DelayToken token;
    // The queued work holds a copy of the token, so cancelling the returned one is seen when the
    // work comes due.
    queue_->asyncAfter(Duration::seconds(seconds), [token, work = std::move(work)] {
        if (!token.isCancelled()) {
            work();
        }
    });
    return token;
}

Uptime QueueMainSchedule::uptime() const {
    return clock_->uptime();
}

} // namespace kestrova
