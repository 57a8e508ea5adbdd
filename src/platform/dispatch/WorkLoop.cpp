#include "platform/dispatch/WorkLoop.hpp"

#include <algorithm>
#include <chrono>

namespace kestrova::platform {
namespace {

// The longest single wait: a far-off (or infinite) due time is waited for in steps.
constexpr double longestWait = 3600.0;

} // namespace

double WorkLoop::monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WorkLoop::add(double delay, Work work) {
    {
        std::lock_guard lock(mutex_);
        work_.add(monotonicSeconds(), delay, std::move(work));
    }
    changed_.notify_all();
}

void WorkLoop::runDue(std::unique_lock<std::mutex>& lock) {
    while (Work work = work_.takeDue(monotonicSeconds())) {
        lock.unlock();
        work();
        work = nullptr; // what it holds goes before the lock is taken again
        lock.lock();
    }
}

void WorkLoop::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        runDue(lock);
        if (stopping_) {
            stopping_ = false;
            return;
        }
        if (const auto due = work_.nextDue()) {
            const double wait = std::min(*due - monotonicSeconds(), longestWait);
            changed_.wait_for(lock, std::chrono::duration<double>(wait));
        } else {
            changed_.wait(lock);
        }
    }
}

void WorkLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

} // namespace kestrova::platform
