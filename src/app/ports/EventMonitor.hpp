#pragma once

// Watches key and mouse presses outside the normal event routing: a global monitor sees those
// going to other applications, a local one those going to this application's windows.

#include "core/support/Uptime.hpp"
#include "platform/ax/AXValue.hpp"
#include "platform/dispatch/Subscription.hpp"

#include <functional>
#include <optional>

namespace kestrova {

enum class MonitoredEventKind { keyDown, leftMouseDown, rightMouseDown };

struct MonitoredEvent {
    MonitoredEventKind kind = MonitoredEventKind::keyDown;
    /// When the event happened, on the uptime clock.
    Uptime timestamp;
    /// Where a mouse press happened, in screen points with the origin at the bottom left of the
    /// primary screen; absent for keys.
    std::optional<platform::AXPoint> location{};

    bool operator==(const MonitoredEvent&) const = default;
};

class EventMonitor {
public:
    using GlobalHandler = std::function<void(const MonitoredEvent& event)>;
    /// Returns whether the event goes on to its window; false swallows it.
    using LocalHandler = std::function<bool(const MonitoredEvent& event)>;

    virtual ~EventMonitor() = default;

    /// Calls `handler` on the main thread with every key-down, left and right mouse-down going to
    /// another application, until the subscription ends.
    [[nodiscard]] virtual platform::Subscription addGlobalMonitor(GlobalHandler handler) = 0;
    /// The same for events going to this application, before its windows see them.
    [[nodiscard]] virtual platform::Subscription addLocalMonitor(LocalHandler handler) = 0;
};

} // namespace kestrova
