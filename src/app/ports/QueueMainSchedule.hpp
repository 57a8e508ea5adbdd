#pragma once

#include "app/ports/MainSchedule.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <memory>

namespace kestrova {

/// The main schedule over a main queue and a clock: the Qt event loop's queue in the program, the
/// virtual clock's in tests.
class QueueMainSchedule final : public MainSchedule {
public:
    QueueMainSchedule(std::shared_ptr<platform::MainQueue> queue, std::shared_ptr<platform::Clock> clock);

    bool isMainThread() const override;
    DelayToken after(double seconds, Work work) override;
    Uptime uptime() const override;

private:
    std::shared_ptr<platform::MainQueue> queue_;
    std::shared_ptr<platform::Clock> clock_;
};

} // namespace kestrova
