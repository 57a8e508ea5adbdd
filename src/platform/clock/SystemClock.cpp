/*
 * Reads wall time as seconds since 1970 and uptime as whole nanoseconds, each straight from the
 * standard library, with no state kept between calls.
 */
#include "platform/clock/SystemClock.hpp"

#include <chrono>
#include <cmath>
#include <thread>

namespace kestrova::platform {

AbsoluteTime SystemClock::now() const {
    const std::chrono::duration<double> sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return AbsoluteTime::fromSecondsSince1970(sinceEpoch.count());
}

Uptime SystemClock::uptime() const {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return Uptime{
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count())};
}

void SystemClock::sleep(double seconds) {
    // The negated comparison also catches NaN, so zero, negative, NaN and infinite durations
    // return at once.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace kestrova::platform
