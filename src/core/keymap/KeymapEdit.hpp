#pragma once

#include "core/commands/Command.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/KeyOverrides.hpp"
#include "core/keys/BindingRefusal.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyChord.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

/// One change the Settings window asks of the keymap, computed on the keymap in force: either the
/// overrides to store (with those that undo it), or the reason it is refused. Nothing is stored
/// here; the caller saves the overrides under the keymap's base.
struct [[nodiscard]] KeymapEdit {
    struct Applied {
        /// The new overrides of the keymap's base.
        KeyOverrides overrides;
        /// The overrides before the edit: storing them again undoes it.
        KeyOverrides undo;
        /// The first other Command that lost a key to the edit.
        std::optional<Command> displaced;
        bool operator==(const Applied&) const = default;
    };
    struct Refused {
        BindingRefusal refusal;
        bool operator==(const Refused&) const = default;
    };
    using Value = std::variant<Applied, Refused>;

    Value value;

    static KeymapEdit applied(KeyOverrides overrides, KeyOverrides undo, std::optional<Command> displaced) {
        return {Applied{std::move(overrides), std::move(undo), displaced}};
    }
    static KeymapEdit refused(BindingRefusal refusal) { return {Refused{std::move(refusal)}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    // Edits of a Command's keys. A key another Command holds is taken from it; a list equal to
    // the base keys leaves no override behind.

    /// Makes `bindings` the Command's keys.
    static KeymapEdit setting(const EffectiveKeymap& keymap, const std::vector<KeyBinding>& bindings,
                              Command command);
    static KeymapEdit adding(const EffectiveKeymap& keymap, const KeyBinding& binding, Command command);
    static KeymapEdit removing(const EffectiveKeymap& keymap, const KeyBinding& binding, Command command);
    static KeymapEdit replacing(const EffectiveKeymap& keymap, const KeyBinding& old,
                                const KeyBinding& replacement, Command command);
    /// Gives the Command its base keys back.
    static KeymapEdit resetting(const EffectiveKeymap& keymap, Command command);
    /// Drops every override, unchecked.
    static KeymapEdit resettingAll(const EffectiveKeymap& keymap);

    // Edits of a chord action's ⌘ shortcut.

    /// Makes `chord` the action's shortcut. The action ⌘Return performs cannot be changed here.
    static KeymapEdit setting(const EffectiveKeymap& keymap, const KeyChord& chord, ChordAction action);
    /// Gives the action its default chord back, unless another action uses that chord now.
    static KeymapEdit resetting(const EffectiveKeymap& keymap, ChordAction action);

    /// Why `binding` cannot be added to the Command's keys; nothing when it can.
    static std::optional<BindingRefusal> refusal(const EffectiveKeymap& keymap, const KeyBinding& binding,
                                                 Command command);
    /// Why `chord` cannot be the action's shortcut; nothing when it can.
    static std::optional<BindingRefusal> refusal(const EffectiveKeymap& keymap, const KeyChord& chord,
                                                 ChordAction action);

    /// Tells which keys the displaced Command lost ("Next message has no key now", "Select or
    /// deselect (Select Mode) no longer uses x"). `keymap` is the one the edit was made on.
    std::optional<std::string> notice(const EffectiveKeymap& keymap) const;

    /// The base keymap's name with the number of changes: "Gmail · 3 changes".
    static std::string summary(const EffectiveKeymap& keymap);
    /// "Reset All to Gmail".
    static std::string resetAllTitle(const EffectiveKeymap& keymap);

    bool operator==(const KeymapEdit&) const = default;
};

} // namespace kestrova
