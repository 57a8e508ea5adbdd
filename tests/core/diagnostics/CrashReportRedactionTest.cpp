/*
 * Checks that crash reports lose the free text a crash recorded and keep what helps to find its
 * cause. Single messages are checked first, then classic plain text reports, then the JSON form
 * with a header line and a body. The function redact tries the JSON form through redactIPS and
 * falls back to redactText when that returns nullopt. Where a message or a JSON body can't be
 * recognised, the expected result is "(hidden)" rather than the original text.
 */
#include "core/diagnostics/CrashReportRedaction.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Json = nlohmann::json;
namespace Redaction = CrashReportRedaction;

struct MessageCase {
    std::string message;
    std::string expected;
};

// A message survives whole only if it is one of the known fixed texts, with exact letter case,
// after outer blanks are trimmed. Otherwise the text up to and including a marker may stay while
// the rest becomes "(hidden)". The marker has to stand at the start or directly after a recognised
// head; "from Anna reason: Fatal error: x" has other words before it and is hidden altogether.
TEST(CrashReportRedactionTest, MessagesKeepOnlyFixedTextsSafeHeadsAndMarkers) {
    // A source location that is kept: a path with slashes and an underscore, a line number, then a
    // colon and a space. The cases below break one part at a time, with a blank in the path,
    // another extension, a seven-digit line number or no space after the colon.
    const std::string location = "Sources/Core/Key_Gate.cpp:128: ";
    // The exception name may hold letters, digits and underscores. A dot in it, or a length of 81,
    // makes the head unknown and hides the whole message.
    const std::string uncaught = "*** Terminating app due to uncaught exception 'NSRange_Exception2', ";
    // The path limit is tested from both sides: 200 characters before ".cpp" are kept and 201 are
    // hidden.
    const std::vector<MessageCase> cases{
        {" \n Index out of range\t\n", "Index out of range"},
        {"abort() called", "abort() called"},
        {"index out of range", "(hidden)"},
        {"the user's secret subject", "(hidden)"},
        {"", "(hidden)"},
        // Each marker with free text after it.
        {"reason: mailbox Bank", "reason: (hidden)"},
        {"Fatal error: mailbox Bank", "Fatal error: (hidden)"},
        {"Precondition failed: mailbox Bank", "Precondition failed: (hidden)"},
        {"Assertion failed: mailbox Bank", "Assertion failed: (hidden)"},
        {"Fatal error:mailbox", "Fatal error: (hidden)"},
        {"Precondition failed:mailbox", "Precondition failed: (hidden)"},
        {"Assertion failed:mailbox", "Assertion failed: (hidden)"},
        // A marker followed by a fixed message, or by nothing, comes back whole.
        {"Fatal error: Division by zero", "Fatal error: Division by zero"},
        {"Fatal error: \tDivision by zero \t", "Fatal error: \tDivision by zero"},
        {"  Assertion failed:", "Assertion failed:"},
        {"Precondition failed: \t ", "Precondition failed:"},
        // Safe heads.
        {location + "Precondition failed: from Anna", location + "Precondition failed: (hidden)"},
        {location + "Fatal error: Index out of range", location + "Fatal error: Index out of range"},
        {"Sources/My Core/KeyGate.cpp:128: Precondition failed: x", "(hidden)"},
        {"Sources/KeyGate.swift:128: Precondition failed: x", "(hidden)"},
        {"Sources/KeyGate.cpp:1234567: Precondition failed: x", "(hidden)"},
        {"Sources/KeyGate.cpp:12:Precondition failed: x", "(hidden)"},
        {std::string(200, 'a') + ".cpp:1: Fatal error: x",
         std::string(200, 'a') + ".cpp:1: Fatal error: (hidden)"},
        {std::string(201, 'a') + ".cpp:1: Fatal error: x", "(hidden)"},
        {"prefix " + location + "Fatal error: x", "(hidden)"},
        {uncaught + "reason: '-[Mail row 7] beyond bounds'", uncaught + "reason: (hidden)"},
        {"*** Terminating app due to uncaught exception 'NS.Range', reason: 'x'", "(hidden)"},
        {"*** Terminating app due to uncaught exception '" + std::string(81, 'E') + "', reason: 'x'",
         "(hidden)"},
        // The earliest marker decides; on a tie the one listed first.
        {"Fatal error: reason: Division by zero", "Fatal error: (hidden)"},
        {"reason: Fatal error: Division by zero", "reason: (hidden)"},
        {"from Anna reason: Fatal error: x", "(hidden)"},
        {"Fatal error: ", "Fatal error:"},
    };
    for (const auto& [message, expected] : cases) {
        EXPECT_EQ(Redaction::redactMessage(message), expected) << message;
    }
}

// A block runs from its heading to the next blank line, and each line in it is redacted by itself
// and loses its indent. The line of blanks and a tab ends the second block and is kept as it is.
// Text on the heading line is redacted in place, and the last line stays because it is outside any
// block.
TEST(CrashReportRedactionTest, PlainTextRedactsEveryInformationBlockAndNothingElse) {
    const std::string text = "Process: Kestrova [412]\n"
                             "Application Specific Information:\n"
                             "    Fatal error: mailbox Bank\n"
                             "  abort() called\n"
                             "\n"
                             "Thread 0 Crashed:\n"
                             "0   libsystem   0x1 abort + 12\n"
                             "Application Specific Information: subject Invoice 42\n"
                             "Index out of range\n"
                             " \t\n"
                             "free text outside any block\n";
    EXPECT_EQ(Redaction::redactText(text), "Process: Kestrova [412]\n"
                                           "Application Specific Information:\n"
                                           "Fatal error: (hidden)\n"
                                           "abort() called\n"
                                           "\n"
                                           "Thread 0 Crashed:\n"
                                           "0   libsystem   0x1 abort + 12\n"
                                           "Application Specific Information: (hidden)\n"
                                           "Index out of range\n"
                                           " \t\n"
                                           "free text outside any block\n");
    // A report without an information heading comes back unchanged, down to its final line feeds.
    const std::string plain = "Thread 0:\n0 Kestrova 0x2 main\n\n";
    EXPECT_EQ(Redaction::redactText(plain), plain);
    EXPECT_EQ(Redaction::redactText(""), "");
}

const std::string header = R"({"app_name":"Kestrova","bug_type":"309"})";

// Under "asi" a string or a list made up of strings is redacted text by text. Any other value,
// such as 42, a list that also holds a number, or a nested object, is replaced as a whole by one
// "(hidden)".
TEST(CrashReportRedactionTest, JsonReportRedactsOnlyTheInformationTexts) {
    const Json body = {
        {"asi",
         {{"libswiftCore.dylib", {"Fatal error: from Anna <anna@example.com>", "Index out of range"}},
          {"Kestrova", "reason: subject Invoice"},
          {"libsystem", 42},
          {"mixed", {"Index out of range", 1}},
          {"nested", {{"x", "secret"}}}}},
        {"exception", {{"type", "EXC_BREAKPOINT"}}},
        {"threads", {{{"frames", {{{"imageOffset", 4096}}}}}}},
        {"procPath", "/usr/bin/kestrova"},
    };
    const auto redacted = Redaction::redactIPS(header + "\n" + body.dump());
    ASSERT_TRUE(redacted.has_value());
    const std::size_t lineEnd = redacted->find('\n');
    // The header line is passed on as text, not parsed and written again.
    EXPECT_EQ(redacted->substr(0, lineEnd), header);
    EXPECT_NE(redacted->find("/usr/bin/kestrova"), std::string::npos) << "slashes stay unescaped";

    Json expected = body;
    expected["asi"] = {
        {"libswiftCore.dylib", {"Fatal error: (hidden)", "Index out of range"}},
        {"Kestrova", "reason: (hidden)"},
        {"libsystem", "(hidden)"},
        {"mixed", "(hidden)"},
        {"nested", "(hidden)"},
    };
    // Compares parsed values, so key order and indentation play no part here.
    EXPECT_EQ(Json::parse(redacted->substr(lineEnd + 1)), expected);
    EXPECT_EQ(Redaction::redact(header + "\n" + body.dump()), *redacted);
}

struct FormCase {
    std::string name;
    std::string text;
    std::optional<std::string> ips;
};

// In this table nullopt means "not the JSON form", and redact then treats the text as a classic
// report.
TEST(CrashReportRedactionTest, RecognisesTheJsonFormOnlyWhenBothPartsAreObjects) {
    // A body that opens with a brace but doesn't parse is hidden whole instead of falling back to
    // plain text. The fallback would let "secret" through, because a truncated body has no
    // information heading to start a block. A body that does parse is written again with sorted
    // keys and an indent of two, hence "a" before "b" in the expected text.
    const std::vector<FormCase> cases{
        {"no line feed", header, std::nullopt},
        {"header not an object", "[1]\n{}", std::nullopt},
        {"header not JSON", "Process: Kestrova\n{}", std::nullopt},
        {"classic text after a header", header + "\nApplication Specific Information: x\n", std::nullopt},
        {"body a list", header + "\n[\"x\"]", std::nullopt},
        {"no asi", header + "\n{\"b\":1,\"a\":[]}", header + "\n{\n  \"a\": [],\n  \"b\": 1\n}"},
        {"asi not an object", header + "\n{\"asi\":\"text\"}", header + "\n{\n  \"asi\": \"text\"\n}"},
        {"body cut short", header + "\n{\"asi\":{\"Kestrova\":[\"secret", header + "\n(hidden)"},
        {"body cut short after blanks", header + "\n \r\n {\"asi\":", header + "\n(hidden)"},
    };
    for (const auto& [name, text, ips] : cases) {
        EXPECT_EQ(Redaction::redactIPS(text), ips) << name;
        EXPECT_EQ(Redaction::redact(text), ips.value_or(Redaction::redactText(text))) << name;
    }
}

TEST(CrashReportRedactionTest, HostileReportsGiveAnAnswerWithoutTheirFreeText) {
    // The body is well-formed JSON, so its 200,000 nested lists alone are why it is hidden.
    const std::string deep = header + "\n{\"asi\":{\"x\":\"secret\"},\"deep\":" + std::string(200'000, '[') +
                             std::string(200'000, ']') + "}";
    EXPECT_EQ(Redaction::redact(deep), header + "\n(hidden)");

    // Each of the two long lines holds a marker, but only after millions of other characters, so
    // neither keeps it and each shrinks to one "(hidden)".
    const std::string huge = "Application Specific Information:\n" + std::string(4'000'000, 's') +
                             "Fatal error: secret\n" + std::string(3'000'000, 'x') + "Fatal error: secret";
    EXPECT_EQ(Redaction::redact(huge), "Application Specific Information:\n(hidden)\n(hidden)");

    // Bytes that aren't valid UTF-8 don't stop the redaction: the lone \xc3 is a line of the block
    // like any other.
    const std::string invalid = "Application Specific Information: \xff\xfe secret\n\xc3";
    EXPECT_EQ(Redaction::redact(invalid), "Application Specific Information: (hidden)\n(hidden)");
    // Invalid UTF-8 inside a string makes the JSON unparsable, so this body is hidden like a
    // truncated one.
    const auto badJson = Redaction::redactIPS(header + "\n{\"asi\":{\"k\":\"\xff secret\"}}");
    EXPECT_EQ(badJson, header + "\n(hidden)");
}

} // namespace
} // namespace kestrova
