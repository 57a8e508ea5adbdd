/*
 * Leaves remembering whether the tip was shown to the caller, and words the wait for a second key
 * so that "*" becomes "asterisk, waiting for second key".
 */
#include "core/feedback/VoiceOverTexts.hpp"

namespace kestrova {

bool VoiceOverTip::shouldShow(bool voiceOverRunning, bool alreadyShown) {
    return voiceOverRunning && !alreadyShown;
}

std::string VoiceOverSpeech::prefixPending(std::string_view key) {
    // The asterisk is said by name.
    std::string spoken;
    for (const char byte : key) {
        if (byte == '*') {
            spoken += "asterisk";
        } else {
            spoken += byte;
        }
    }
    return spoken + ", waiting for second key";
}

} // namespace kestrova
