#pragma once

// What every queue offers: work handed over from any thread runs later on the queue, one piece at
// a time, in the order handed over; delayed work runs once its delay has passed, work due at the
// same time in the order handed over.

#include "core/support/Duration.hpp"
#include "platform/dispatch/RepeatingTimer.hpp"

#include <functional>
#include <memory>
#include <string>

namespace kestrova::platform {

class WorkQueue {
public:
    using Work = std::function<void()>;

    virtual ~WorkQueue() = default;

    virtual const std::string& label() const = 0;
    /// Runs `work` on the queue after the work handed over before it.
    virtual void async(Work work) = 0;
    /// Runs `work` on the queue once `delay` has passed; a delay that is not positive (or not a
    /// number) is no delay.
    virtual void asyncAfter(Duration delay, Work work) = 0;
    /// Runs `tick` on the queue every `interval`, the first time one interval from now,
    /// until the timer is stopped. `tolerance` is how late a tick may come so that the system can
    /// group wake-ups; a queue may fire on time regardless. An interval that is not a finite
    /// positive span gives a timer that never fires.
    [[nodiscard]] virtual RepeatingTimer scheduleRepeating(Duration interval, Duration tolerance, Work tick);

protected:
    /// Hands over one tick of a repeating timer; a queue that tells ticks from other work
    /// overrides it.
    virtual void asyncTick(Duration delay, Work tick) { asyncAfter(delay, std::move(tick)); }

private:
    struct TimerState;
    static void armTick(WorkQueue& queue, std::shared_ptr<TimerState> state, Duration interval);
};

} // namespace kestrova::platform
