#pragma once

#include <functional>

namespace kestrova::platform {

/// Keeps a repeating timer running; destroying it (or calling `invalidate`) stops it. Once
/// `invalidate` has returned no new tick starts; a tick already running on another thread is not
/// waited for, so a tick may itself stop its timer.
class RepeatingTimer {
public:
    RepeatingTimer() = default;
    explicit RepeatingTimer(std::function<void()> invalidate) : invalidate_(std::move(invalidate)) {}
    RepeatingTimer(RepeatingTimer&& other) noexcept;
    RepeatingTimer& operator=(RepeatingTimer&& other) noexcept;
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;
    ~RepeatingTimer() { invalidate(); }

    void invalidate();
    bool isValid() const { return static_cast<bool>(invalidate_); }

private:
    std::function<void()> invalidate_;
};

} // namespace kestrova::platform
