#include "platform/dispatch/ManualMainQueue.hpp"

namespace kestrova::platform {

ManualMainQueue::ManualMainQueue() : mainThread_(std::this_thread::get_id()) {}

bool ManualMainQueue::isMainThread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == mainThread_;
}

void ManualMainQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    workQueued_.notify_all();
}

void ManualMainQueue::setMainThread(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    mainThread_ = thread;
}

std::size_t ManualMainQueue::runPending() {
    std::size_t count = 0;
    while (true) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (work_.empty()) {
                return count;
            }
            next = std::move(work_.front());
            work_.pop_front();
        }
        next();
        ++count;
    }
}

bool ManualMainQueue::waitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return workQueued_.wait_for(lock, timeout, [this] { return !work_.empty(); });
}

std::size_t ManualMainQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return work_.size();
}

} // namespace kestrova::platform
