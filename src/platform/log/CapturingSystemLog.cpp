/*
 * Appends and copies happen under one mutex, so a reader gets a snapshot that later writes leave
 * alone.
 */
#include "platform/log/CapturingSystemLog.hpp"

namespace kestrova::platform {

void CapturingSystemLog::write(std::string_view message) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(message);
}

std::vector<std::string> CapturingSystemLog::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

} // namespace kestrova::platform
