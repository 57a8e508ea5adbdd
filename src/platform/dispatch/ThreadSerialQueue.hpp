#pragma once

#include "platform/dispatch/SerialQueue.hpp"
#include "platform/dispatch/WorkLoop.hpp"

#include <memory>
#include <thread>

namespace kestrova::platform {

/// A serial queue on a thread of its own. Destroying it runs the work that is due by then and
/// drops the delayed work that is not, then ends the thread. Destroyed from its own work (the last
/// owner let go there), it lets its thread finish that on its own rather than wait for itself.
class ThreadSerialQueue final : public SerialQueue {
public:
    ThreadSerialQueue(std::string label, QualityOfService qos);
    ThreadSerialQueue(const ThreadSerialQueue&) = delete;
    ThreadSerialQueue& operator=(const ThreadSerialQueue&) = delete;
    ~ThreadSerialQueue() override;

    const std::string& label() const override { return label_; }
    QualityOfService qualityOfService() const override { return qos_; }
    void async(Work work) override;
    void asyncAfter(Duration delay, Work work) override;
    /// Called from the queue's own work, it reports the fault and aborts rather than hang.
    void sync(Work work) override;

private:
    const std::string label_;
    const QualityOfService qos_;
    // Shared with the thread, which may outlive the queue when its own work destroys it.
    std::shared_ptr<WorkLoop> loop_;
    std::thread thread_; // last: it starts running once everything else is made
};

} // namespace kestrova::platform
