/*
 * Parses each phrase of a shared corpus against one fixed New York moment, Wednesday 6 March 2024
 * at 14:15, and compares the result's wall-clock text with the answer listed beside it.
 */
#include "support/core/snooze/SnoozePhraseCorpus.hpp"

#include "core/snooze/SnoozeParser.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"

#include <gtest/gtest.h>
#include <string>

namespace kestrova {
namespace {

TEST(SnoozePhraseCorpusTest, EveryPhraseKeepsItsAnswer) {
    const SnoozeClock clock = testing::newYorkAt(2024, 3, 6, 14, 15);
    for (const auto& [phrase, answer] : testing::snoozePhraseCorpus) {
        EXPECT_EQ(testing::wallText(SnoozeParser::parse(phrase, clock), clock), answer) << phrase;
    }
}

} // namespace
} // namespace kestrova
