#pragma once

// The note under the Reply Later flag choice. It names keys, so it needs the keymap and lives
// above it, apart from the rest of Reply Later in the mail vocabulary.

#include <string>

namespace kestrova {

class EffectiveKeymap;

namespace ReplyLater {

/// The keys that set messages aside, open them and clear the flag, each the first binding of its
/// Command; a fixed sentence when none of the three has a key.
std::string note(const EffectiveKeymap& keymap);

} // namespace ReplyLater

} // namespace kestrova
