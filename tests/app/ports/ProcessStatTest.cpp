/*
 * Runs process status lines through ProcessStat::read and checks the state letter and start time
 * it extracts, or that it refuses the line. The status that comes out is then asked whether the
 * process has ended. The name in parentheses may hold anything, so fields can only be counted from
 * behind it.
 */
#include "app/ports/ProcessStat.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

/// The fields after the start time, as the system writes them.
constexpr std::string_view tail = " 3133440 411 18446744073709551615 94214255452160 0 17 6 0\n";

// The last closing parenthesis ends the name: "7 (a) Z 1 (b) S ... 42" gives S and 42, not Z. From
// there the state comes first and the start time is the 19th field after it, the 22nd of the line.
// Nothing needs to follow the start time, but it must be plain digits: a sign, a second space or a
// stray letter refuses the line, and so does 9223372036854775808, one more than a signed 64-bit
// number can hold.
TEST(ProcessStat, ReadsTheStateAndStartTimeWhateverTheProcessCallsItself) {
    const struct {
        std::string line;
        std::optional<ProcessStat::Status> status;
    } cases[] = {
        {"3372 (cat) R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 111491" + std::string(tail),
         ProcessStat::Status{'R', 111491}},
        {"3372 (cat) Z 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 111491",
         ProcessStat::Status{'Z', 111491}},
        {"7 (a) Z 1 (b) S 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 42" + std::string(tail),
         ProcessStat::Status{'S', 42}},
        {"7 () S 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 0", ProcessStat::Status{'S', 0}},
        {"", std::nullopt},
        {"3372 cat R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 111491", std::nullopt},
        {"3372 )cat( R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 111491", std::nullopt},
        {"3372 (cat) 7 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 111491", std::nullopt},
        {"3372 (cat) RS 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 111491", std::nullopt},
        {"3372 (cat) R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0", std::nullopt},
        {"3372 (cat) R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 ", std::nullopt},
        {"3372 (cat) R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0  111491", std::nullopt},
        {"3372 (cat) R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 -111491", std::nullopt},
        {"3372 (cat) R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 +111491", std::nullopt},
        {"3372 (cat) R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 11x491", std::nullopt},
        {"3372 (cat) R 3367 3367 6855 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 9223372036854775808",
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        EXPECT_EQ(ProcessStat::read(testCase.line), testCase.status);
    }
}

// Only Z and X count as ended. A stopped or sleeping process still exists.
TEST(ProcessStat, AProcessHasEndedWhenItIsAZombieOrDead) {
    for (const char state : {'R', 'S', 'D', 'T', 't', 'I', 'Z', 'X'}) {
        EXPECT_EQ((ProcessStat::Status{state, 1}.hasEnded()), state == 'Z' || state == 'X') << state;
    }
}

} // namespace
} // namespace kestrova
