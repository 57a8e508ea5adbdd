#pragma once

// Work waiting for its time, earliest first and in the order added among equal times. Not
// thread-safe: its owner locks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace kestrova::platform {

class TimedWorkList {
public:
    using Work = std::function<void()>;

    /// Adds `work`, due `delay` seconds after `now`; a delay that is not positive (or not a
    /// number) makes it due at `now`.
    void add(double now, double delay, Work work);
    /// When the earliest work is due; nothing when the list is empty.
    std::optional<double> nextDue() const;
    /// Takes the earliest work due at or before `now` off the list; empty when none is due.
    Work takeDue(double now);
    std::size_t size() const { return work_.size(); }
    void clear() { work_.clear(); }

private:
    std::map<std::pair<double, std::uint64_t>, Work> work_;
    std::uint64_t added_ = 0;
};

} // namespace kestrova::platform
