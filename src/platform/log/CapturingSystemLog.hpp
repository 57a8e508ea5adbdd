#pragma once

// A system log for tests: it keeps every line, from any thread, for the test to read.

#include "platform/log/SystemLog.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace kestrova::platform {

class CapturingSystemLog final : public SystemLog {
public:
    void write(std::string_view message) override;

    /// Every line written so far, oldest first.
    std::vector<std::string> lines() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace kestrova::platform
