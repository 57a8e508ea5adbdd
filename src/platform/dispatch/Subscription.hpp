#pragma once

#include <functional>

namespace kestrova::platform {

/// Keeps a subscription (an observation, a timer) running; destroying it (or calling `cancel`)
/// ends it. Once `cancel` has returned no new call starts; one already running on another thread
/// is not waited for, so a callback may itself cancel its subscription.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel();
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

} // namespace kestrova::platform
