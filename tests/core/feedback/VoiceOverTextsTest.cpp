/*
 * Pins the exact words spoken while the second key of a sequence is awaited, with "*" spelled out
 * as "asterisk", and checks that the tip needs VoiceOver running and no earlier showing.
 */
#include "core/feedback/VoiceOverTexts.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(VoiceOverSpeech, NamesTheWaitingPrefixKey) {
    EXPECT_EQ(VoiceOverSpeech::prefixPending("*"), "asterisk, waiting for second key");
    EXPECT_EQ(VoiceOverSpeech::prefixPending("g"), "g, waiting for second key");
}

TEST(VoiceOverTip, ShowsOnceWhileVoiceOverRuns) {
    EXPECT_TRUE(VoiceOverTip::shouldShow(true, false));
    EXPECT_FALSE(VoiceOverTip::shouldShow(true, true));
    EXPECT_FALSE(VoiceOverTip::shouldShow(false, false));
    EXPECT_EQ(VoiceOverTip::text, "Turn off single-key Quick Nav (VO-Q) so Kestrova's keys reach Mail.");
}

} // namespace
} // namespace kestrova
