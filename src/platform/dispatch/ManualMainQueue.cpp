/*
 * Passes work to a ManualSchedule, whose lock is separate from the one here that guards only the
 * main thread's identity, since a test may change it while other threads ask.
 */
#include "platform/dispatch/ManualMainQueue.hpp"

namespace kestrova::platform {

ManualMainQueue::ManualMainQueue() : mainThread_(std::this_thread::get_id()) {}

bool ManualMainQueue::isMainThread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == mainThread_;
}

void ManualMainQueue::async(Work work) {
    // Zero delay means due at the queue's current virtual time, so the next `runPending` takes it.
    schedule_.add(0, std::move(work));
}

void ManualMainQueue::asyncAfter(Duration delay, Work work) {
    schedule_.add(delay.inSeconds(), std::move(work));
}

void ManualMainQueue::setMainThread(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    mainThread_ = thread;
}

} // namespace kestrova::platform
