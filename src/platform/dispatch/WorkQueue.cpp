#include "platform/dispatch/WorkQueue.hpp"

#include <atomic>
#include <cmath>
#include <memory>

namespace kestrova::platform {
namespace {

struct TimerState {
    std::atomic<bool> valid{true};
    WorkQueue::Work tick;
};

// Arms the next tick before running this one, so that a slow tick does not push the later ones.
void armTick(WorkQueue& queue, std::shared_ptr<TimerState> state, double interval) {
    queue.asyncAfter(interval, [&queue, state, interval] {
        if (!state->valid) {
            return;
        }
        armTick(queue, state, interval);
        state->tick();
    });
}

} // namespace

RepeatingTimer WorkQueue::scheduleRepeating(double interval, double, Work tick) {
    if (!(interval > 0) || !std::isfinite(interval)) {
        return RepeatingTimer{};
    }
    auto state = std::make_shared<TimerState>();
    state->tick = std::move(tick);
    armTick(*this, state, interval);
    return RepeatingTimer([state] { state->valid = false; });
}

} // namespace kestrova::platform
