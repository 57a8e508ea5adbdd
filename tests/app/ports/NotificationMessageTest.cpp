/*
 * Checks the text form of a notification message in both directions: messages go through encode
 * and read and must come back equal, and raw bytes go straight to read. A message is a name line,
 * then one line for each text, then an empty line that ends it. The reader tells Incomplete, where
 * more bytes could still finish the message, from Damaged, where no further bytes could help.
 */
#include "app/ports/NotificationMessage.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using NotificationMessage::Damaged;
using NotificationMessage::Incomplete;
using NotificationMessage::Message;
using NotificationMessage::Reading;

TEST(NotificationMessage, ReadsTheMessageItWrites) {
    for (const Message& message :
         {Message{"org.example.K.showSettings"},
          Message{"org.example.K.openURLs", {"kestrova://message/a%40b", "kestrova://message/é"}}}) {
        EXPECT_EQ(NotificationMessage::read(NotificationMessage::encode(message)), Reading{message});
    }
}

// A limit is enforced before the end arrives: a name one byte over maxNameSize is Damaged at once,
// without its newline, so a caller needn't go on collecting bytes.
TEST(NotificationMessage, WaitsForTheEndAndRefusesAnythingElse) {
    const std::string longestName(NotificationMessage::maxNameSize, 'a');
    const std::string longestText(NotificationMessage::maxTextSize, 't');
    std::string mostTexts = "a\n";
    // Filled to exactly maxTexts lines, so the next byte has to be the closing newline. A single
    // "t" there is already one text too many.
    for (std::size_t text = 0; text < NotificationMessage::maxTexts; ++text) {
        mostTexts += "t\n";
    }
    // The zero-byte row passes its length of 7, since a string built from the bare literal would
    // stop at the zero and read as Incomplete.
    const struct {
        const char* name;
        std::string bytes;
        Reading reading;
    } cases[] = {
        {"nothing yet", "", Incomplete{}},
        {"half a name", "org.exa", Incomplete{}},
        {"a name without the end", "a\n", Incomplete{}},
        {"half a text", "a\nkestrova://mes", Incomplete{}},
        {"a text without the end", "a\nt\n", Incomplete{}},
        {"a name alone", "a\n\n", Message{"a"}},
        {"the longest name", longestName + "\n\n", Message{longestName}},
        {"the longest text", "a\n" + longestText + "\n\n", Message{"a", {longestText}}},
        {"the most texts", mostTexts + "\n",
         Message{"a", std::vector<std::string>(NotificationMessage::maxTexts, "t")}},
        {"a name too long, cut short", longestName + "a", Damaged{}},
        {"a name too long", longestName + "a\n\n", Damaged{}},
        {"a text too long, cut short", "a\n" + longestText + "t", Damaged{}},
        {"a text too many", mostTexts + "t\n\n", Damaged{}},
        {"a text too many, cut short", mostTexts + "t", Damaged{}},
        {"an empty name", "\n\n", Damaged{}},
        {"a path", "../x\n\n", Damaged{}},
        {"the parent folder", "..\n\n", Damaged{}},
        {"a space in the name", "a b\n\n", Damaged{}},
        {"a second message", "a\n\nb\n\n", Damaged{}},
        {"a carriage return", "a\nt\r\n\n", Damaged{}},
        {"a tab in a text", "a\nt\tu\n\n", Damaged{}},
        {"a zero byte", std::string("a\nt\0u\n\n", 7), Damaged{}},
        {"a delete", "a\nt\x7f\n\n", Damaged{}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(NotificationMessage::read(testCase.bytes), testCase.reading);
    }
}

} // namespace
} // namespace kestrova
