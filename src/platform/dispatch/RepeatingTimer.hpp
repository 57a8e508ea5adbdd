#pragma once

#include "platform/dispatch/Subscription.hpp"

namespace kestrova::platform {

/// Keeps a repeating timer running; destroying it (or calling `invalidate`) stops it. Once
/// `invalidate` has returned no new tick starts; a tick already running on another thread is not
/// waited for, so a tick may itself stop its timer.
class RepeatingTimer : public Subscription {
public:
    using Subscription::Subscription;

    void invalidate() { cancel(); }
    bool isValid() const { return isActive(); }
};

} // namespace kestrova::platform
