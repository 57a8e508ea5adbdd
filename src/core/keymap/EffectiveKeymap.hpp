#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/filing/QuickFile.hpp"
#include "core/keymap/BaseKeymap.hpp"
#include "core/keymap/BaseKeymaps.hpp"
#include "core/keymap/KeyOverrides.hpp"
#include "core/keys/BindingRefusal.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyChord.hpp"
#include "core/keys/KeyInput.hpp"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestrova {

/// The keymap in force: a base keymap, its overrides, the reply-key and send-key options and the
/// filing shortcuts, merged once into lookup tables. A key goes to its first claimant: filing
/// shortcuts before Commands, the earlier shortcut before the later, the earlier Command in
/// declaration order before the later. Nothing about dropped keys is reported.
class EffectiveKeymap {
public:
    EffectiveKeymap(BaseKeymap base, KeyOverrides overrides, ReplyKey replyKey, SendKey sendKey,
                    std::vector<QuickFile> quickFiles);

    /// Gmail without overrides, r replies, ⌘Return sends, no filing shortcuts.
    static const EffectiveKeymap& gmail();

    /// The refusal of any key for a Command that only a chord may trigger.
    static std::optional<BindingRefusal> chordRefusal(Command command);
    /// Why an overriding binding does not fit `command` in a keymap with this base table and these
    /// special keys; nothing when it fits.
    static std::optional<BindingRefusal> refusal(const KeyBinding& binding, Command command,
                                                 const BindingTable& base,
                                                 const SpecialKeyTable& specialKeys);

    // What the keymap was made from, and its tables.
    BaseKeymap base() const { return base_; }
    const KeyOverrides& overrides() const { return overrides_; }
    ReplyKey replyKey() const { return replyKey_; }
    SendKey sendKey() const { return sendKey_; }
    const BindingTable& baseTable() const { return baseTable_; }
    const SpecialKeyTable& specialKeys() const { return specialKeys_; }
    /// In filing-shortcut order.
    const std::vector<QuickFile>& quickFiles() const { return quickFiles_; }
    /// The filing shortcuts whose keys were accepted.
    const std::unordered_map<KeyBinding, QuickFile>& quickFileKeys() const { return quickFileKeys_; }
    /// Keys a Command would have but that a filing shortcut holds.
    const BindingTable& takenByQuickFiles() const { return takenByQuickFiles_; }
    /// Every Command's keys in force, in binding order.
    const BindingTable& byCommand() const { return byCommand_; }
    /// Two-key sequences; a filing shortcut's sequence maps to `quickFile`.
    const PrefixTable& prefixes() const { return prefixes_; }
    /// Return and Escape by context.
    const SpecialKeyTable& specials() const { return specials_; }

    // Questions of the key gate; a press with a chord modifier is never a keymap key.
    std::optional<Command> command(const KeyInput& input) const;
    std::optional<std::string> prefix(const KeyInput& input) const;
    std::optional<Command> commandAfterPrefix(std::string_view prefix, const KeyInput& input) const;
    std::optional<QuickFile> quickFile(const KeyInput& input) const;
    std::optional<QuickFile> quickFileAfterPrefix(std::string_view prefix, const KeyInput& input) const;
    /// Return or Escape without any modifier, bound in this keymap.
    bool isSpecialKey(const KeyInput& input) const;
    /// The Command of Return or Escape in `context` (a message window counts as the reading pane),
    /// when that context allows it.
    std::optional<Command> commandForSpecial(const KeyInput& input, CommandContext context) const;
    /// Escape in the message list acts only on a multiple selection.
    bool needsSeveralSelected(const KeyInput& input, CommandContext context) const;

    // Questions of the help sheet, the palette, the Settings window and the filing shortcuts.
    std::vector<KeyBinding> bindings(Command command) const;
    std::vector<KeyBinding> baseBindings(Command command) const;
    /// The Command holding a binding; for Return and Escape the first in declaration order.
    std::optional<Command> commandBound(const KeyBinding& binding) const;
    std::optional<QuickFile> quickFileBound(const KeyBinding& binding) const;
    /// Whether the shortcut holds its key, rather than losing it to a refusal or an earlier shortcut.
    bool hasKey(const QuickFile& quickFile) const;
    /// The Command's keys that filing shortcuts hold, each with its holder.
    std::vector<std::pair<KeyBinding, QuickFile>> keysTakenByQuickFiles(Command command) const;
    /// Every single key, prefix key and second key: the characters the keyboard-layout scan needs.
    std::set<std::string> characters() const;
    bool isChanged(Command command) const;
    std::size_t changeCount() const { return overrides_.changeCount(); }

    // Chords.
    /// The chord in force for an action.
    const KeyChord& chord(ChordAction action) const { return chords_[static_cast<std::size_t>(action)]; }
    /// The chord without overrides, under the send-key option.
    KeyChord defaultChord(ChordAction action) const;
    /// Only the send action that ⌘Return performs is fixed.
    bool isFixed(ChordAction action) const;
    /// Where the action's chord override is stored: the send action ⌘Return does not perform is
    /// stored under `sendAndArchive` whichever it is. Nothing for the fixed action.
    std::optional<ChordAction> chordStorageKey(ChordAction action) const;
    bool isChanged(ChordAction action) const;

    /// Equal base, options, keys in force, chords and filing shortcuts; the rest follows from these.
    bool operator==(const EffectiveKeymap& other) const;

private:
    void claimQuickFileKeys();
    void claimCommandKeys(Command command);
    std::vector<KeyBinding> candidates(Command command) const;
    bool claim(const KeyBinding& binding, Command command);
    KeyChord resolvedChord(ChordAction action) const;

    BaseKeymap base_;
    KeyOverrides overrides_;
    ReplyKey replyKey_;
    SendKey sendKey_;
    BindingTable baseTable_;
    SpecialKeyTable specialKeys_;
    std::vector<QuickFile> quickFiles_;
    std::unordered_map<KeyBinding, QuickFile> quickFileKeys_;
    BindingTable takenByQuickFiles_;
    BindingTable byCommand_;
    SingleKeyTable singles_;
    PrefixTable prefixes_;
    SpecialKeyTable specials_;
    /// The chords in force, one per action in declaration order, so that an action indexes its own.
    std::vector<KeyChord> chords_;
};

} // namespace kestrova
