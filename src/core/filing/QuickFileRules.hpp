#pragma once

#include "core/filing/QuickFile.hpp"
#include "core/keys/BindingRefusal.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/mail/MailboxEntry.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::QuickFileRules {

inline constexpr std::string_view keyTakenNote = "Another filing shortcut has this key. Choose a new one.";
inline constexpr std::string_view paneNote =
    "Press a filing shortcut’s key in Mail’s message list or reading pane to file the selected messages. "
    "Filing shortcuts aren’t in the Command Palette: its Move to rows file without a key.";

/// Filing-shortcut order: oldest `created` first, equal times by `id` in code point order. Stable.
std::vector<QuickFile> sorted(std::vector<QuickFile> quickFiles);

/// Why `key` cannot be a filing shortcut's key, given the shortcuts that already hold keys. A key
/// a Command uses is not refused: the shortcut takes it from the Command.
std::optional<BindingRefusal> refusal(const KeyBinding& key, const std::vector<QuickFile>& others);

/// Whether a mailbox path is still among Mail's mailboxes, ignoring white space around titles, a
/// trailing ellipsis and composed versus decomposed accents.
bool isListed(const std::vector<std::string>& path, const std::vector<MailboxEntry>& entries);

/// "1 is used by Quick Filing: Receipts".
std::string takenNote(const KeyBinding& key, const QuickFile& quickFile);
/// "Receipts isn’t in Mail any more."
std::string missingNote(const QuickFile& quickFile);

} // namespace kestrova::QuickFileRules
