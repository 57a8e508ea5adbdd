/*
 * Runs `work` directly after the due work, without it ever entering the schedule.
 */
#include "platform/dispatch/ManualSerialQueue.hpp"

namespace kestrova::platform {

void ManualSerialQueue::sync(Work work) {
    schedule_.runDue();
    work();
}

} // namespace kestrova::platform
