#pragma once

#include "platform/dispatch/Dispatch.hpp"
#include "ui/ports/QtMainQueue.hpp"

#include <atomic>
#include <mutex>
#include <vector>

namespace kestrova::platform {
class ThreadSerialQueue;
}

namespace kestrova::ui {

/// The desktop program's queues: the main queue on Qt's event loop, a thread for each serial queue.
class QtDispatch final : public platform::Dispatch {
public:
    QtDispatch();
    ~QtDispatch() override;
    QtDispatch(const QtDispatch&) = delete;
    QtDispatch& operator=(const QtDispatch&) = delete;

    std::shared_ptr<platform::MainQueue> mainQueue() override { return mainQueue_; }
    std::shared_ptr<platform::SerialQueue> makeSerialQueue(std::string label,
                                                           platform::QualityOfService qos) override;

    /// Stops every serial queue made so far, then the main queue: work not yet begun is dropped,
    /// and the call returns once the work under way has finished. For the end of the program, so
    /// that no queue's work outlives the objects it uses. Main thread only.
    void close();

private:
    std::shared_ptr<QtMainQueue> mainQueue_ = std::make_shared<QtMainQueue>();
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
    std::mutex mutex_;
    std::vector<std::weak_ptr<platform::ThreadSerialQueue>> queues_;
};

} // namespace kestrova::ui
