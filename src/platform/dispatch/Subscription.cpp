/*
 * Ends a subscription at most once by passing its cancel function along on a move.
 */
#include "platform/dispatch/Subscription.hpp"

#include <utility>

namespace kestrova::platform {

Subscription::Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
}

void Subscription::cancel() {
    // Emptied before the call, so a nested or repeated `cancel` finds nothing to run.
    if (auto end = std::exchange(cancel_, {})) {
        end();
    }
}

} // namespace kestrova::platform
