#pragma once

// A serial queue for tests: work waits until the test runs it, on the test's thread, and delayed
// work until the test moves the queue's own time on.

#include "platform/dispatch/ManualSchedule.hpp"
#include "platform/dispatch/SerialQueue.hpp"

namespace kestrova::platform {

class ManualSerialQueue final : public SerialQueue {
public:
    ManualSerialQueue(std::string label, QualityOfService qos) : label_(std::move(label)), qos_(qos) {}

    const std::string& label() const override { return label_; }
    QualityOfService qualityOfService() const override { return qos_; }
    void async(Work work) override { schedule_.add(0, std::move(work)); }
    void asyncAfter(Duration delay, Work work) override { schedule_.add(delay.inSeconds(), std::move(work)); }
    /// Runs the work due, then `work`, on the calling thread.
    void sync(Work work) override;

    std::size_t runPending() { return schedule_.runDue(); }
    std::size_t advance(double seconds) { return schedule_.advance(seconds); }
    std::size_t pendingCount() const { return schedule_.pendingCount(); }

private:
    const std::string label_;
    const QualityOfService qos_;
    ManualSchedule schedule_;
};

} // namespace kestrova::platform
