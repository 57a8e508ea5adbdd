#pragma once

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keys/KeyInput.hpp"

namespace kestrova::ComposeSend {

/// Whether a press is the chord in force for Send.
bool isSendKey(const KeyInput& input, const EffectiveKeymap& keymap);
/// Whether a press is the chord in force for Send & Archive.
bool isSendAndArchiveKey(const KeyInput& input, const EffectiveKeymap& keymap);

} // namespace kestrova::ComposeSend
