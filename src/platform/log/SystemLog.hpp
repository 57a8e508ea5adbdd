#pragma once

// The system-log port: one line at a time to where the system keeps its log, for faults the user
// is not there to see (a damaged file set aside, a watcher that stopped).

#include <string_view>

namespace kestrova::platform {

class SystemLog {
public:
    virtual ~SystemLog() = default;

    /// Writes `message` as one line; never fails loudly and is safe from any thread.
    virtual void write(std::string_view message) = 0;
};

} // namespace kestrova::platform
