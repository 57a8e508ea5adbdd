/*
 * Runs the recording of a key or ⌘-shortcut as a small state machine fed one press at a time. The
 * target stays the same throughout, while the recorder's pending prefix and the last refusal carry
 * over between presses. A press is tested for cancelling first, then as a chord, then as Delete,
 * and only then goes to the recorder. Edits are returned to the caller in the finished step, not
 * applied here.
 */
#include "core/panes/KeymapRecording.hpp"

#include "core/commands/CommandCatalog.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "core/keys/KeyChord.hpp"
#include "core/keys/Keymap.hpp"

namespace kestrova {

std::optional<Command> KeymapRecording::Target::command() const {
    if (const auto* newKey = as<NewKey>()) {
        return newKey->command;
    }
    if (const auto* key = as<Key>()) {
        return key->command;
    }
    return std::nullopt;
}

std::string KeymapRecording::prompt() const {
    // A pending prefix outranks the target's own prompt, because the next press completes the
    // sequence.
    if (recorder.pendingPrefix) {
        return *recorder.pendingPrefix + ", then the second key. Esc cancels.";
    }
    if (const auto* newKey = target.as<Target::NewKey>()) {
        return "Press a key for " + CommandCatalog::title(newKey->command) + ". Esc cancels.";
    }
    if (const auto* key = target.as<Target::Key>()) {
        return "Press the new key for " + CommandCatalog::title(key->command) + ". Delete removes " +
               key->binding.label() + ". Esc cancels.";
    }
    // The dereference relies on Chord being the only alternative left after the two tests above. A
    // fourth kind of target would need its own branch before this line.
    return "Press the new shortcut for " + std::string(title(target.as<Target::Chord>()->action)) +
           ", with ⌘. Esc cancels.";
}

KeymapRecording::Step KeymapRecording::handle(const KeyInput& input, const EffectiveKeymap& keymap,
                                              const LayoutFallback& layout) {
    // Every step that asks the keymap for an edit ends here: a refused edit keeps recording.
    const auto conclude = [this](KeymapEdit edit) {
        // The target and recorder are left as they are, so the user can simply press another key.
        if (const auto* refused = edit.as<KeymapEdit::Refused>()) {
            refusal = refused->refusal;
            return Step::recording();
        }
        return Step::finished(std::move(edit));
    };

    // Comes before the chord branch, so plain Esc cancels there too instead of being refused for
    // lacking ⌘. Esc with a modifier goes on to the tests below.
    if (input.character == Keymap::escape && input.modifiers.isEmpty()) {
        return Step::cancelled();
    }
    // Every path in this branch returns, so Delete has no special meaning for a chord and the
    // recorder never sees its presses.
    if (const auto* chord = target.as<Target::Chord>()) {
        if (!input.modifiers.contains(Modifiers::command)) {
            refusal = BindingRefusal{BindingRefusal::ChordNeedsCommand{}};
            return Step::recording();
        }
        return conclude(KeymapEdit::setting(keymap, layout.chord(input), chord->action));
    }
    const auto* replaced = target.as<Target::Key>();
    if (Keymap::isDelete(input)) {
        // The first Delete only undoes the half-typed sequence; a second one reaches the removal
        // or cancels.
        if (recorder.pendingPrefix) {
            recorder.pendingPrefix.reset();
            refusal.reset();
            return Step::recording();
        }
        // A new key has nothing to remove, so Delete ends the recording like Esc.
        if (!replaced) {
            return Step::cancelled();
        }
        return conclude(KeymapEdit::removing(keymap, replaced->binding, replaced->command));
    }
    // No binding means the press did not complete a key, so recording goes on. The recorder is
    // handed refusal to report through.
    const std::optional<KeyBinding> binding = recorder.record(input, refusal);
    if (!binding) {
        return Step::recording();
    }
    if (replaced) {
        return conclude(KeymapEdit::replacing(keymap, replaced->binding, *binding, replaced->command));
    }
    // command() holds a value here: chord targets returned above, and this is a NewKey.
    return conclude(KeymapEdit::adding(keymap, *binding, *target.command()));
}

KeymapRecording::Step KeymapRecording::cancel() {
    recorder.pendingPrefix.reset();
    return Step::cancelled();
}

} // namespace kestrova
