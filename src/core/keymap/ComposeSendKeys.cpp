/*
 * Compares a press with the chord the keymap resolved, so overrides and the send option need no
 * handling here.
 */
#include "core/keymap/ComposeSendKeys.hpp"

namespace kestrova::ComposeSend {

bool isSendKey(const KeyInput& input, const EffectiveKeymap& keymap) {
    return keymap.chord(ChordAction::send).matches(input);
}

bool isSendAndArchiveKey(const KeyInput& input, const EffectiveKeymap& keymap) {
    return keymap.chord(ChordAction::sendAndArchive).matches(input);
}

} // namespace kestrova::ComposeSend
