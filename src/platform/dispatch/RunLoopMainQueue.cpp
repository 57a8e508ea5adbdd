/*
 * Puts a main queue over a WorkLoop, which does the locking and timing. The main thread is fixed
 * at construction, so `isMainThread` needs no lock, and `run` belongs on that same thread.
 */
#include "platform/dispatch/RunLoopMainQueue.hpp"

namespace kestrova::platform {

RunLoopMainQueue::RunLoopMainQueue() : mainThread_(std::this_thread::get_id()) {}

bool RunLoopMainQueue::isMainThread() const {
    return std::this_thread::get_id() == mainThread_;
}

void RunLoopMainQueue::async(Work work) {
    loop_.add(0, std::move(work));
}

void RunLoopMainQueue::asyncAfter(Duration delay, Work work) {
    loop_.add(delay.inSeconds(), std::move(work));
}

void RunLoopMainQueue::run() {
    loop_.run();
}

void RunLoopMainQueue::quit() {
    loop_.stop();
}

} // namespace kestrova::platform
