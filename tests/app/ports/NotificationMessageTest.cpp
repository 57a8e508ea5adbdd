#include "app/ports/NotificationMessage.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using NotificationMessage::Damaged;
using NotificationMessage::Incomplete;
using NotificationMessage::Reading;

TEST(NotificationMessage, ReadsTheNameItWrites) {
    EXPECT_EQ(NotificationMessage::read(NotificationMessage::encode("org.example.K.showSettings")),
              Reading{"org.example.K.showSettings"});
}

TEST(NotificationMessage, WaitsForTheLineBreakAndRefusesAnythingElse) {
    const std::string longest(NotificationMessage::maxNameSize, 'a');
    const struct {
        const char* name;
        std::string bytes;
        Reading reading;
    } cases[] = {
        {"nothing yet", "", Incomplete{}},
        {"half a name", "org.exa", Incomplete{}},
        {"the longest name", longest + "\n", longest},
        {"a name too long, cut short", longest + "a", Damaged{}},
        {"a name too long", longest + "a\n", Damaged{}},
        {"an empty name", "\n", Damaged{}},
        {"a path", "../x\n", Damaged{}},
        {"the parent folder", "..\n", Damaged{}},
        {"a space", "a b\n", Damaged{}},
        {"a second message", "a\nb\n", Damaged{}},
        {"a carriage return", "a\r\n", Damaged{}},
        {"a zero byte", std::string("a\0b\n", 4), Damaged{}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(NotificationMessage::read(testCase.bytes), testCase.reading);
    }
}

} // namespace
} // namespace kestrova
