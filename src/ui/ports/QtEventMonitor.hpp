#pragma once

#include "app/ports/EventMonitor.hpp"
#include "platform/clock/Clock.hpp"

#include <functional>
#include <memory>

class QWidget;

namespace kestrova::ui {

/// Local monitors filter the application's events; global monitors see the events of the other
/// applications whose windows this process shows (the simulated Mail's), as they reach them: a
/// mouse press on one of their windows, a key-down once it got past the event taps. Other
/// applications' input is not visible to a Qt program. Events are stamped with the uptime clock
/// when they arrive.
class QtEventMonitor final : public EventMonitor {
public:
    /// The other applications shown in this process; none without them.
    struct OtherApplications {
        /// Whether a top-level window of this process is one of theirs.
        std::function<bool(const QWidget& window)> ownsWindow;
        /// Calls the handler with each key-down one of them receives, until the subscription ends.
        std::function<platform::Subscription(std::function<void()> keyDown)> watchKeyDowns;
    };

    explicit QtEventMonitor(std::shared_ptr<platform::Clock> clock, OtherApplications others = {})
        : clock_(std::move(clock)), others_(std::move(others)) {}

    [[nodiscard]] platform::Subscription addGlobalMonitor(GlobalHandler handler) override;
    [[nodiscard]] platform::Subscription addLocalMonitor(LocalHandler handler) override;

private:
    std::shared_ptr<platform::Clock> clock_;
    OtherApplications others_;
};

} // namespace kestrova::ui
