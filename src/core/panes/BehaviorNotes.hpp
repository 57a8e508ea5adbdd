#pragma once

#include <string>

namespace kestrova {

class EffectiveKeymap;

/// The notes under the Behavior pane's choices, naming the user's actual keys: a Command's key is
/// the first of its bindings in the keymap.
namespace BehaviorNotes {

/// Under the choice of which message shows after archiving.
std::string afterArchive(const EffectiveKeymap& keymap);
/// Under the reply-key choice: the keys of Reply and Reply All, in the order the option puts them.
std::string replyKey(const EffectiveKeymap& keymap);
/// The footer of the Go to Archive mailbox section.
std::string archiveMailbox(const EffectiveKeymap& keymap);

} // namespace BehaviorNotes

} // namespace kestrova
