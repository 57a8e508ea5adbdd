#pragma once

#include "core/keys/ChordAction.hpp"

#include <string>
#include <variant>

namespace kestrova {

/// Why a key or a chord cannot be bound. The keymap merge, the filing-shortcut key rules and the
/// keymap edits all answer with it; the texts shown to the user belong to the keymap edits.
struct BindingRefusal {
    /// A prefix key as a single key, or a prefix pressed without a second key.
    struct PrefixAlone {
        std::string key;
        bool operator==(const PrefixAlone&) const = default;
    };
    /// A sequence whose first key is not a prefix key.
    struct NotAPrefixKey {
        std::string key;
        bool operator==(const NotAPrefixKey&) const = default;
    };
    /// Any key for a Command that has only a ⌘ shortcut.
    struct ChordOnly {
        ChordAction action;
        bool operator==(const ChordOnly&) const = default;
    };
    /// A chord that another chord action already uses.
    struct ChordInUse {
        ChordAction action;
        bool operator==(const ChordInUse&) const = default;
    };
    /// A key that a filing shortcut holds; carries the shortcut's title.
    struct UsedByQuickFile {
        std::string title;
        bool operator==(const UsedByQuickFile&) const = default;
    };
    struct Space {
        bool operator==(const Space&) const = default;
    };
    /// Tab or Shift-Tab.
    struct Tab {
        bool operator==(const Tab&) const = default;
    };
    /// Delete or Forward Delete.
    struct Delete {
        bool operator==(const Delete&) const = default;
    };
    struct Arrow {
        bool operator==(const Arrow&) const = default;
    };
    struct FunctionKey {
        bool operator==(const FunctionKey&) const = default;
    };
    /// Enter on the keypad.
    struct KeypadEnter {
        bool operator==(const KeypadEnter&) const = default;
    };
    /// A key that types nothing.
    struct DeadKey {
        bool operator==(const DeadKey&) const = default;
    };
    /// Anything else that is not one typed character.
    struct NotTyped {
        bool operator==(const NotTyped&) const = default;
    };
    /// A key pressed with a modifier other than Shift.
    struct Modified {
        bool operator==(const Modified&) const = default;
    };
    /// "?" for a Command other than Show Help, or a Show Help list without "?".
    struct HelpNeedsQuestionMark {
        bool operator==(const HelpNeedsQuestionMark&) const = default;
    };
    /// Return or Escape for a Command that does not have it in the base table.
    struct ReturnEscapeFixed {
        bool operator==(const ReturnEscapeFixed&) const = default;
    };
    /// Return or Escape in a keymap without special keys.
    struct ReturnEscapeUnavailable {
        bool operator==(const ReturnEscapeUnavailable&) const = default;
    };
    /// A change to the chord of the send action that ⌘Return performs.
    struct CommandReturnIsFixed {
        bool operator==(const CommandReturnIsFixed&) const = default;
    };
    struct ChordNeedsCommand {
        bool operator==(const ChordNeedsCommand&) const = default;
    };
    struct ChordUsedByMail {
        bool operator==(const ChordUsedByMail&) const = default;
    };
    /// A chord that macOS uses, or ⌘Space and ⌘Tab.
    struct ChordUsedBySystem {
        bool operator==(const ChordUsedBySystem&) const = default;
    };

    using Value = std::variant<PrefixAlone, NotAPrefixKey, ChordOnly, ChordInUse, UsedByQuickFile, Space, Tab,
                               Delete, Arrow, FunctionKey, KeypadEnter, DeadKey, NotTyped, Modified,
                               HelpNeedsQuestionMark, ReturnEscapeFixed, ReturnEscapeUnavailable,
                               CommandReturnIsFixed, ChordNeedsCommand, ChordUsedByMail, ChordUsedBySystem>;

    Value value;

    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }
    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const BindingRefusal&) const = default;
};

} // namespace kestrova
