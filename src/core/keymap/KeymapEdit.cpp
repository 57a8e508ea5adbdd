/*
 * Works out what a requested key or chord change does to the user's overrides, without changing
 * the keymap it is given. The edits of a Command's keys each build the complete list wanted and
 * pass it to `setting`, which checks the list, takes its keys from other Commands and stores the
 * result on a copy of the overrides. Chord edits follow the same pattern but refuse a chord in use
 * instead of taking it. An applied edit carries the old overrides for undo, and `notice` builds
 * the keymap after the edit to tell what the displaced Command lost.
 */
#include "core/keymap/KeymapEdit.hpp"

#include "core/commands/CommandCatalog.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unordered_set>

namespace kestrova {
namespace {

using R = BindingRefusal;

// Tied to `showHelp` from both sides: `listRefusal` rejects a list for `showHelp` that lacks it,
// and `KeymapEdit::refusal` rejects it for any other Command.
const KeyBinding showHelpKey = KeyBinding::key("?");

bool isListed(const std::vector<KeyBinding>& list, const KeyBinding& binding) {
    return std::find(list.begin(), list.end(), binding) != list.end();
}

std::vector<KeyBinding> without(std::vector<KeyBinding> list, const KeyBinding& binding) {
    std::erase(list, binding);
    return list;
}

// Keeps the first of equal bindings and the order of the rest. `adding` and `replacing` rely on
// this, as they append a key without looking whether the list has it already.
std::vector<KeyBinding> withoutDuplicates(const std::vector<KeyBinding>& list) {
    std::vector<KeyBinding> unique;
    for (const KeyBinding& binding : list) {
        if (!isListed(unique, binding)) {
            unique.push_back(binding);
        }
    }
    return unique;
}

// Order does not count, so a list holding the base keys in another order still counts as unchanged
// and leaves no override.
bool sameSet(const std::vector<KeyBinding>& left, const std::vector<KeyBinding>& right) {
    return std::unordered_set<KeyBinding>(left.begin(), left.end()) ==
           std::unordered_set<KeyBinding>(right.begin(), right.end());
}

// The Command's keys in force followed by those that filing shortcuts shadow, so that an edit never
// throws away a key that a shortcut only hides.
std::vector<KeyBinding> ownBindings(const EffectiveKeymap& keymap, Command command) {
    std::vector<KeyBinding> own = keymap.bindings(command);
    const auto taken = keymap.takenByQuickFiles().find(command);
    if (taken != keymap.takenByQuickFiles().end()) {
        own.insert(own.end(), taken->second.begin(), taken->second.end());
    }
    return own;
}

// Stores a Command's list in binding order; a list equal to its base keys leaves no entry.
void store(KeyOverrides& overrides, const EffectiveKeymap& keymap, Command command,
           std::vector<KeyBinding> list) {
    // An empty list matches only a Command without base keys. For any other Command it is stored
    // as an empty entry, which is how "no keys" differs from "base keys".
    if (sameSet(list, keymap.baseBindings(command))) {
        overrides.bindings.erase(command);
    } else {
        overrides.bindings[command] = KeyBinding::sorted(std::move(list));
    }
}

// A key the Command has in force needs no check; nor does one of its own or base keys that a
// filing shortcut hides, so a reset is not refused because a shortcut took a base key.
std::optional<BindingRefusal> listRefusal(const EffectiveKeymap& keymap, const std::vector<KeyBinding>& list,
                                          Command command) {
    const std::vector<KeyBinding> inForce = keymap.bindings(command);
    std::vector<KeyBinding> ownOrBase = ownBindings(keymap, command);
    const std::vector<KeyBinding> base = keymap.baseBindings(command);
    ownOrBase.insert(ownOrBase.end(), base.begin(), base.end());
    for (const KeyBinding& binding : list) {
        if (isListed(inForce, binding) || (isListed(ownOrBase, binding) && keymap.quickFileBound(binding))) {
            continue;
        }
        if (std::optional<BindingRefusal> refused = KeymapEdit::refusal(keymap, binding, command)) {
            return refused;
        }
    }
    // Checked on the whole list after its bindings passed, so removing or replacing "?" is refused
    // even though nothing is wrong with the keys that remain.
    if (command == Command::showHelp && !isListed(list, showHelpKey)) {
        return R{R::HelpNeedsQuestionMark{}};
    }
    return std::nullopt;
}

// Takes every single key and sequence of the list from the other Command holding it; gives the
// first Command that lost one.
std::optional<Command> takeFromHolders(KeyOverrides& overrides, const EffectiveKeymap& keymap,
                                       const std::vector<KeyBinding>& list, Command command) {
    std::optional<Command> displaced;
    for (const KeyBinding& binding : list) {
        // Return and Escape are bound by context, so several Commands may share one, and setting
        // it here takes it from nobody.
        if (binding.isSpecial()) {
            continue;
        }
        const std::optional<Command> holder = keymap.commandBound(binding);
        if (!holder || *holder == command || *holder == Command::quickFile) {
            continue;
        }
        // Starts from the overrides being edited, not from the keymap, so that losses add up. If
        // the list takes both j and k from one Command, the second round finds the entry already
        // without j; the keymap's list would bring j back.
        const auto entry = overrides.bindings.find(*holder);
        std::vector<KeyBinding> current =
            entry == overrides.bindings.end() ? keymap.baseBindings(*holder) : entry->second;
        // Losing a key can also bring the holder back to its base keys: with base x and override
        // x, y, taking y leaves x, and `store` erases the entry.
        store(overrides, keymap, *holder, without(std::move(current), binding));
        if (!displaced) {
            displaced = holder;
        }
    }
    return displaced;
}

std::optional<BindingRefusal> chordInUse(const EffectiveKeymap& keymap, const KeyChord& chord,
                                         ChordAction action) {
    for (ChordAction other : allCases<ChordAction>()) {
        // The action's own chord is skipped, so setting the chord it already has is no conflict.
        // The comparison uses the chords in force, defaults included.
        if (other != action && keymap.chord(other) == chord) {
            return R{R::ChordInUse{other}};
        }
    }
    return std::nullopt;
}

std::optional<BindingRefusal> chordKeyRefusal(const KeyChord& chord) {
    // Return is accepted before the tests for typed keys, which decide about every other key.
    if (chord.key() == KeyChord::returnKey) {
        return std::nullopt;
    }
    if (std::optional<BindingRefusal> refused = KeyBinding::refusal(chord.key())) {
        // ⌘Space and ⌘Tab belong to macOS.
        if (refused->is<R::Space>() || refused->is<R::Tab>()) {
            return R{R::ChordUsedBySystem{}};
        }
        return refused;
    }
    // A key that is itself a modifier glyph would be stored as a label that reads back as another
    // chord, or as none.
    if (KeyChord::parse(chord.label()) != chord) {
        return R{R::NotTyped{}};
    }
    return std::nullopt;
}

} // namespace

KeymapEdit KeymapEdit::setting(const EffectiveKeymap& keymap, const std::vector<KeyBinding>& bindings,
                               Command command) {
    if (std::optional<BindingRefusal> reason = EffectiveKeymap::chordRefusal(command)) {
        return refused(std::move(*reason));
    }
    // The keys of `quickFile` come from the filing shortcuts, so no override may be stored for it.
    if (command == Command::quickFile) {
        return refused(R{R::NotTyped{}});
    }
    const std::vector<KeyBinding> list = withoutDuplicates(bindings);
    if (std::optional<BindingRefusal> reason = listRefusal(keymap, list, command)) {
        return refused(std::move(*reason));
    }
    // All checks are done by now, so a refused edit never leaves a half-changed set. The changes
    // go to a copy, and the keymap's own overrides serve as the undo state.
    KeyOverrides overrides = keymap.overrides();
    const std::optional<Command> displaced = takeFromHolders(overrides, keymap, list, command);
    store(overrides, keymap, command, list);
    return applied(std::move(overrides), keymap.overrides(), displaced);
}

KeymapEdit KeymapEdit::adding(const EffectiveKeymap& keymap, const KeyBinding& binding, Command command) {
    std::vector<KeyBinding> list = ownBindings(keymap, command);
    list.push_back(binding);
    return setting(keymap, std::move(list), command);
}

// Removing the last key gives an empty list, which is stored as such. Removing a key the Command
// does not have leaves the list as it was.
KeymapEdit KeymapEdit::removing(const EffectiveKeymap& keymap, const KeyBinding& binding, Command command) {
    return setting(keymap, without(ownBindings(keymap, command), binding), command);
}

KeymapEdit KeymapEdit::replacing(const EffectiveKeymap& keymap, const KeyBinding& old,
                                 const KeyBinding& replacement, Command command) {
    // The old key is gone only in this local list, so a refused replacement leaves it in force.
    // Appending is enough, because `store` sorts.
    std::vector<KeyBinding> list = without(ownBindings(keymap, command), old);
    list.push_back(replacement);
    return setting(keymap, std::move(list), command);
}

// Base keys take the same path as any list: one that another Command has picked up since is taken
// back from it, and that Command is reported as displaced.
KeymapEdit KeymapEdit::resetting(const EffectiveKeymap& keymap, Command command) {
    return setting(keymap, keymap.baseBindings(command), command);
}

// Clears key and chord changes together. With no displaced Command, `notice` has nothing to say
// about it.
KeymapEdit KeymapEdit::resettingAll(const EffectiveKeymap& keymap) {
    return applied(KeyOverrides::none(), keymap.overrides(), std::nullopt);
}

KeymapEdit KeymapEdit::setting(const EffectiveKeymap& keymap, const KeyChord& chord, ChordAction action) {
    const std::optional<ChordAction> storageKey = keymap.chordStorageKey(action);
    if (!storageKey) {
        return refused(R{R::CommandReturnIsFixed{}});
    }
    // Mail's own use of ⌘K, ⌘; and ⌘U is by design, so a default skips every check but the one
    // that keeps two actions from sharing a chord.
    const bool isDefault = chord == keymap.defaultChord(action);
    if (std::optional<BindingRefusal> reason =
            isDefault ? chordInUse(keymap, chord, action) : refusal(keymap, chord, action)) {
        return refused(std::move(*reason));
    }
    KeyOverrides overrides = keymap.overrides();
    // A default chord is stored as the absence of an entry, so it keeps following the send-key
    // option. Both branches use the storage key because a send action may be stored under another
    // action's name.
    if (isDefault) {
        overrides.chords.erase(*storageKey);
    } else {
        overrides.chords.insert_or_assign(*storageKey, chord);
    }
    return applied(std::move(overrides), keymap.overrides(), std::nullopt);
}

KeymapEdit KeymapEdit::resetting(const EffectiveKeymap& keymap, ChordAction action) {
    return setting(keymap, keymap.defaultChord(action), action);
}

// The first reason found is the one reported. A key held by another Command is no reason, because
// `setting` takes it away from there.
std::optional<BindingRefusal> KeymapEdit::refusal(const EffectiveKeymap& keymap, const KeyBinding& binding,
                                                  Command command) {
    if (std::optional<BindingRefusal> refused =
            EffectiveKeymap::refusal(binding, command, keymap.baseTable(), keymap.specialKeys())) {
        return refused;
    }
    if (std::optional<BindingRefusal> refused = binding.storageRefusal()) {
        return refused;
    }
    if (std::optional<QuickFile> holder = keymap.quickFileBound(binding)) {
        return R{R::UsedByQuickFile{holder->title()}};
    }
    if (binding == showHelpKey && command != Command::showHelp) {
        return R{R::HelpNeedsQuestionMark{}};
    }
    return std::nullopt;
}

// The order decides which reason is shown: a chord that another action uses and that is also on
// the system's list is reported as in use. Default chords get no exemption here; `setting` makes
// that exception before calling.
std::optional<BindingRefusal> KeymapEdit::refusal(const EffectiveKeymap& keymap, const KeyChord& chord,
                                                  ChordAction action) {
    if (!chord.modifiers().contains(Modifiers::command)) {
        return R{R::ChordNeedsCommand{}};
    }
    if (std::optional<BindingRefusal> refused = chordKeyRefusal(chord)) {
        return refused;
    }
    if (std::optional<BindingRefusal> refused = chordInUse(keymap, chord, action)) {
        return refused;
    }
    if (KeyChord::systemChords().contains(chord)) {
        return R{R::ChordUsedBySystem{}};
    }
    if (KeyChord::mailChords().contains(chord)) {
        return R{R::ChordUsedByMail{}};
    }
    return std::nullopt;
}

std::optional<std::string> KeymapEdit::notice(const EffectiveKeymap& keymap) const {
    const Applied* edit = as<Applied>();
    if (!edit || !edit->displaced) {
        return std::nullopt;
    }
    // Merges the new overrides with the same base, options and filing shortcuts, so any difference
    // in the displaced Command's keys comes from the edit. A keymap that already contains the edit
    // would show no lost keys.
    const EffectiveKeymap after(keymap.base(), edit->overrides, keymap.replyKey(), keymap.sendKey(),
                                keymap.quickFiles());
    const std::string title = CommandCatalog::title(*edit->displaced);
    const std::vector<KeyBinding> left = after.bindings(*edit->displaced);
    if (left.empty()) {
        return title + " has no key now";
    }
    std::vector<std::string> lost;
    // Lists what was in force before and is not now: a Command that had j and k and keeps k "no
    // longer uses j". Other Commands that lost keys are not mentioned.
    for (const KeyBinding& binding : keymap.bindings(*edit->displaced)) {
        if (!isListed(left, binding)) {
            lost.push_back(binding.label());
        }
    }
    return fmt::format("{} no longer uses {}", title, fmt::join(lost, ", "));
}

std::string KeymapEdit::summary(const EffectiveKeymap& keymap) {
    // The qualifier is needed because the variable being declared already hides the function
    // `name` in its own initialiser.
    const std::string name(kestrova::name(keymap.base()));
    // Counts changed Commands and actions, not single keys: two Commands with new lists and one
    // new chord make 3 changes, however many keys the lists hold.
    switch (keymap.changeCount()) {
    case 0:
        return name;
    case 1:
        return name + " · 1 change";
    default:
        return fmt::format("{} · {} changes", name, keymap.changeCount());
    }
}

std::string KeymapEdit::resetAllTitle(const EffectiveKeymap& keymap) {
    return "Reset All to " + std::string(kestrova::name(keymap.base()));
}

} // namespace kestrova
