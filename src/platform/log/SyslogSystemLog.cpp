#include "platform/log/SyslogSystemLog.hpp"

#include <algorithm>
#include <climits>
#include <syslog.h>

namespace kestrova::platform {

SyslogSystemLog::SyslogSystemLog() {
    // The connection is the process's, shared by every instance, so none closes it; syslog keeps
    // the ident's pointer, which a literal outlives. Each line also goes to standard error, where
    // a person who started the program sees it, also on a machine that runs no system logger.
    ::openlog("Kestrova", LOG_PID | LOG_PERROR, LOG_USER);
}

void SyslogSystemLog::write(std::string_view message) {
    // Passed as an argument, never as the format: a '%' in the message stays text.
    const auto length = static_cast<int>(std::min<std::size_t>(message.size(), INT_MAX));
    ::syslog(LOG_NOTICE, "%.*s", length, message.data());
}

} // namespace kestrova::platform
