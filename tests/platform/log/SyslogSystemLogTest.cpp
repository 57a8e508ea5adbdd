#include "platform/log/SyslogSystemLog.hpp"

#include <gtest/gtest.h>
#include <string>

namespace kestrova::platform {
namespace {

// What reaches the system log cannot be read back here; this shows that text which would be
// harmful as a format, or holds no terminating NUL, is written safely.
TEST(SyslogSystemLog, WritesAnyTextAsPlainText) {
    SyslogSystemLog log;
    const std::string text = "kestrova test line %s %n %%";
    log.write(text);
    log.write(std::string_view(text).substr(0, 5));
    log.write("");
    SUCCEED();
}

} // namespace
} // namespace kestrova::platform
