#pragma once

// Compares what every Command needs from Mail (its menu items and Mail's texts) with a recorded
// copy of Mail's menus and Mail's texts in Mail's language, and names each Command that Mail can
// no longer serve. Pure: the engine records the menus and calibrates the language beforehand.

#include "core/commands/Command.hpp"
#include "core/commands/FailureReason.hpp"
#include "core/feedback/CommandFailure.hpp"
#include "core/mail/MailMenuTree.hpp"
#include "core/mail/MailStrings.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

class EffectiveKeymap;

/// Why Mail cannot serve a Command.
struct SelfCheckProblem {
    /// A required menu item is not where it is searched.
    struct MissingMenuIdentifier {
        std::string identifier;
        bool operator==(const MissingMenuIdentifier&) const = default;
    };
    /// A required item that must be in its top menu is elsewhere in Mail's menus.
    struct OutsideMenu {
        std::string identifier;
        std::string menu;
        bool operator==(const OutsideMenu&) const = default;
    };
    /// A Mail text the Command needs has no usable value in Mail's language.
    struct MissingMailString {
        MailString string;
        bool operator==(const MissingMailString&) const = default;
    };
    /// The Command's menu item has a title that matches none of the texts expected for it.
    struct UnrecognizedTitle {
        std::string identifier;
        bool operator==(const UnrecognizedTitle&) const = default;
    };
    /// The Command needs Mail's texts but Mail's language is not known.
    struct UnknownMailLanguage {
        bool operator==(const UnknownMailLanguage&) const = default;
    };

    using Value = std::variant<MissingMenuIdentifier, OutsideMenu, MissingMailString, UnrecognizedTitle,
                               UnknownMailLanguage>;

    Value value;

    static SelfCheckProblem missingMenuIdentifier(std::string identifier) {
        return {MissingMenuIdentifier{std::move(identifier)}};
    }
    static SelfCheckProblem outsideMenu(std::string identifier, std::string menu) {
        return {OutsideMenu{std::move(identifier), std::move(menu)}};
    }
    static SelfCheckProblem missingMailString(MailString string) { return {MissingMailString{string}}; }
    static SelfCheckProblem unrecognizedTitle(std::string identifier) {
        return {UnrecognizedTitle{std::move(identifier)}};
    }
    static SelfCheckProblem unknownMailLanguage() { return {UnknownMailLanguage{}}; }

    /// The text shown to the user: "Menu Identifier missing: Mail.menuBar.messageMenu.archive".
    std::string reason() const;
    /// The failure a Command disabled by this problem reports.
    FailureReason failure() const;
    /// The menu item concerned, when the problem is about one.
    std::optional<std::string> menuIdentifier() const;

    bool operator==(const SelfCheckProblem&) const = default;
};

/// The failure of a Command the self-check disabled: the problem's reason and menu identifier,
/// not partial, without a toast of its own.
CommandFailure commandFailure(const SelfCheckProblem& problem);

struct SelfCheckReport {
    /// Every required menu identifier not found where searched, across all Commands, each once,
    /// ascending.
    std::vector<std::string> missingIdentifiers;
    /// Each Command Mail cannot serve, with the first problem found for it.
    std::map<Command, SelfCheckProblem> disabled;
    /// The language of the Mail texts checked against; absent when none were given.
    std::optional<std::string> language;

    std::optional<SelfCheckProblem> problem(Command command) const;
    /// In Command declaration order.
    std::vector<Command> disabledCommands() const;
    bool allPassed() const;
    /// "All Commands available in Mail", "1 Command unavailable in Mail", "12 Commands …".
    std::string summary() const;
    /// One line per disabled Command of the catalogue, in catalogue order: its title, its keys in
    /// the keymap, and the problem's reason.
    std::vector<std::string> details(const EffectiveKeymap& keymap) const;
    /// The details for the Gmail keymap without changes.
    std::vector<std::string> details() const;

    bool operator==(const SelfCheckReport&) const = default;
};

namespace SelfCheck {

/// Checks every Command against the recorded menus and, when Mail's language is known, Mail's
/// texts in that language.
SelfCheckReport run(const MailMenuTree& tree, const std::optional<MailStrings>& strings);

} // namespace SelfCheck

} // namespace kestrova

template <> struct std::hash<kestrova::SelfCheckProblem> {
    std::size_t operator()(const kestrova::SelfCheckProblem& problem) const noexcept;
};
