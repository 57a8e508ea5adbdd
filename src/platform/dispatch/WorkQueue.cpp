#include "platform/dispatch/WorkQueue.hpp"

#include <atomic>
#include <cmath>

namespace kestrova::platform {

struct WorkQueue::TimerState {
    std::atomic<bool> valid{true};
    Work tick;
};

// Arms the next tick before running this one, so that a slow tick does not push the later ones.
void WorkQueue::armTick(WorkQueue& queue, std::shared_ptr<TimerState> state, Duration interval) {
    queue.asyncTick(interval, [&queue, state, interval] {
        if (!state->valid) {
            return;
        }
        armTick(queue, state, interval);
        state->tick();
    });
}

RepeatingTimer WorkQueue::scheduleRepeating(Duration interval, Duration, Work tick) {
    if (!(interval > Duration()) || !std::isfinite(interval.inSeconds())) {
        return RepeatingTimer{};
    }
    auto state = std::make_shared<TimerState>();
    state->tick = std::move(tick);
    armTick(*this, state, interval);
    return RepeatingTimer([state] { state->valid = false; });
}

} // namespace kestrova::platform
