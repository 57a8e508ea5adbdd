#pragma once

// The system log of Linux: each line goes to syslog(3) under the ident "Kestrova", and to
// standard error.

#include "platform/log/SystemLog.hpp"

namespace kestrova::platform {

class SyslogSystemLog final : public SystemLog {
public:
    SyslogSystemLog();

    void write(std::string_view message) override;
};

} // namespace kestrova::platform
