#pragma once

// The main thread's timing as the windows need it: whether the caller is on the main thread,
// delayed work on the main queue that a token cancels, and the uptime clock that key and mouse
// events are stamped on.

#include "app/ports/DelayToken.hpp"
#include "core/support/Uptime.hpp"

#include <functional>

namespace kestrova {

class MainSchedule {
public:
    using Work = std::function<void()>;

    virtual ~MainSchedule() = default;

    virtual bool isMainThread() const = 0;
    /// Runs `work` on the main thread once `seconds` have passed, unless the token was cancelled
    /// first. A delay of 0 (or one that is not positive) means the main queue's next turn.
    virtual DelayToken after(double seconds, Work work) = 0;
    virtual Uptime uptime() const = 0;
};

} // namespace kestrova
