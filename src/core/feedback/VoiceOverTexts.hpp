#pragma once

#include <string>
#include <string_view>

namespace kestrova {

/// The hint shown once to VoiceOver users, whose Quick Nav would otherwise eat single keys.
namespace VoiceOverTip {

inline constexpr std::string_view text =
    "Turn off single-key Quick Nav (VO-Q) so Kestrova's keys reach Mail.";

bool shouldShow(bool voiceOverRunning, bool alreadyShown);

} // namespace VoiceOverTip

/// Texts announced to VoiceOver.
namespace VoiceOverSpeech {

/// Announced while the gate waits for the second key of a sequence: "g, waiting for second key".
std::string prefixPending(std::string_view key);

} // namespace VoiceOverSpeech

} // namespace kestrova
