/*
 * Makes serial queues that can all be shut off together. The wrappers share one flag with the
 * dispatch, and their work tests it on starting. Closing therefore raises the flag first, then
 * waits for each queue still alive, and closes the main queue last.
 */
#include "ui/ports/QtDispatch.hpp"

#include "platform/dispatch/ThreadSerialQueue.hpp"

namespace kestrova::ui {

namespace {

/// A thread-backed queue whose work does nothing once its dispatch is closed.
class ClosableSerialQueue final : public platform::SerialQueue {
public:
    ClosableSerialQueue(std::shared_ptr<platform::ThreadSerialQueue> queue,
                        std::shared_ptr<std::atomic<bool>> closed)
        : queue_(std::move(queue)), closed_(std::move(closed)) {}

    const std::string& label() const override { return queue_->label(); }
    platform::QualityOfService qualityOfService() const override { return queue_->qualityOfService(); }
    void async(Work work) override { queue_->async(QtMainQueue::unlessClosed(closed_, std::move(work))); }
    void asyncAfter(Duration delay, Work work) override {
        queue_->asyncAfter(delay, QtMainQueue::unlessClosed(closed_, std::move(work)));
    }
    // Once the flag is up the work does nothing, so a caller cannot count on a result the work was
    // to fill in.
    void sync(Work work) override { queue_->sync(QtMainQueue::unlessClosed(closed_, std::move(work))); }

private:
    std::shared_ptr<platform::ThreadSerialQueue> queue_;
    std::shared_ptr<std::atomic<bool>> closed_;
};

} // namespace

QtDispatch::QtDispatch() = default;

QtDispatch::~QtDispatch() = default;

std::shared_ptr<platform::SerialQueue> QtDispatch::makeSerialQueue(std::string label,
                                                                   platform::QualityOfService qos) {
    auto queue = std::make_shared<platform::ThreadSerialQueue>(std::move(label), qos);
    {
        std::lock_guard lock(mutex_);
        queues_.push_back(queue);
    }
    return std::make_shared<ClosableSerialQueue>(std::move(queue), closed_);
}

void QtDispatch::close() {
    *closed_ = true;
    std::vector<std::weak_ptr<platform::ThreadSerialQueue>> queues;
    {
        // Held only for the copy: work under way may be making a queue, which takes this mutex,
        // and waiting for it with the lock held would deadlock.
        std::lock_guard lock(mutex_);
        queues = queues_;
    }
    for (const auto& weak : queues) {
        if (const auto queue = weak.lock()) {
            // Goes to the thread's queue directly; being serial, it returns only after what was
            // queued earlier has run or been skipped.
            queue->sync([] {});
        }
    }
    mainQueue_->close();
}

} // namespace kestrova::ui
