/*
 * Runs a WorkLoop on a dedicated thread, which takes the queue's work in order. The destructor
 * stops the loop and normally joins the thread, while `sync` blocks its caller until the loop has
 * reached its piece.
 */
#include "platform/dispatch/ThreadSerialQueue.hpp"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kestrova::platform {

// The thread captures the shared loop rather than `this`, so it can finish `run` after the queue
// is gone.
ThreadSerialQueue::ThreadSerialQueue(std::string label, QualityOfService qos)
    : label_(std::move(label)), qos_(qos), loop_(std::make_shared<WorkLoop>()),
      thread_([loop = loop_] { loop->run(); }) {}

ThreadSerialQueue::~ThreadSerialQueue() {
    loop_->stop();
    // A thread cannot join itself, so when its own work drops the last owner it is detached.
    if (std::this_thread::get_id() == thread_.get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void ThreadSerialQueue::async(Work work) {
    loop_->add(0, std::move(work));
}

void ThreadSerialQueue::asyncAfter(Duration delay, Work work) {
    loop_->add(delay.inSeconds(), std::move(work));
}

void ThreadSerialQueue::sync(Work work) {
    if (std::this_thread::get_id() == thread_.get_id()) {
        std::fprintf(stderr, "ThreadSerialQueue '%s': sync called from the queue's own work\n",
                     label_.c_str());
        std::abort();
    }
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Capturing locals by reference works because `sync` waits for `done`; notifying under the
    // lock keeps the caller from returning and destroying `finished` too early.
    loop_->add(0, [&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
}

} // namespace kestrova::platform
