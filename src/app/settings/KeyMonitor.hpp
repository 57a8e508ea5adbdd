#pragma once

// The local key-down monitor the Settings window records keys through: it sees the application's
// key presses before any window does and may swallow them.

#include "core/keys/LayoutKeys.hpp"
#include "platform/dispatch/Subscription.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrova {

struct MonitoredKeyDown {
    /// The press; `isRepeat` marks an auto-repeat.
    KeyPress press;
    /// The identifier of the window the key goes to; absent when it goes to none.
    std::optional<std::string> window;
    bool operator==(const MonitoredKeyDown&) const = default;
};

class KeyMonitor {
public:
    /// Returns true to swallow the key-down: no window sees it.
    using Handler = std::function<bool(const MonitoredKeyDown& event)>;

    virtual ~KeyMonitor() = default;

    /// Calls `handler` on the main thread with every key-down of the application until the
    /// subscription ends.
    [[nodiscard]] virtual platform::Subscription addLocalKeyDownMonitor(Handler handler) = 0;
};

} // namespace kestrova
