#pragma once

#include "app/ports/EventMonitor.hpp"
#include "platform/clock/Clock.hpp"

#include <memory>

namespace kestrova::ui {

/// Local monitors filter the application's events; global monitors see nothing, because other
/// applications' input is not visible to a Qt program. Events are stamped with the uptime clock
/// when they arrive.
class QtEventMonitor final : public EventMonitor {
public:
    explicit QtEventMonitor(std::shared_ptr<platform::Clock> clock) : clock_(std::move(clock)) {}

    [[nodiscard]] platform::Subscription addGlobalMonitor(GlobalHandler handler) override;
    [[nodiscard]] platform::Subscription addLocalMonitor(LocalHandler handler) override;

private:
    std::shared_ptr<platform::Clock> clock_;
};

} // namespace kestrova::ui
