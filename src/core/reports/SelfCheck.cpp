/*
 * Tests each Command's needs against the recorded menus and texts, and turns the outcome into
 * messages, failure reasons and report lines. `run` sends every Command through `problemOf`, which
 * looks at menu items first, then the texts, then the title on show, and returns the first problem
 * it meets. All Commands share one set of missing identifiers, so an item needed by several is
 * reported once, while the map of disabled Commands holds a single problem for each. The report's
 * other methods only read that finished map.
 */
#include "core/reports/SelfCheck.hpp"

#include "core/commands/CommandCatalog.hpp"
#include "core/commands/CommandSpec.hpp"
#include "core/keymap/CommandKeyLabels.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/mail/MailTitle.hpp"
#include "core/support/RawValues.hpp"

#include <set>

namespace kestrova {

namespace {

// Joins several lambdas into one callable, from which `std::visit` picks by the type of the
// alternative held. Where no generic lambda is given, a new alternative of the variant does not
// compile until it has a case.
template <typename... Cases> struct Overloaded : Cases... { using Cases::operator()...; };
// Spelled out because clang 14 does not deduce an aggregate's arguments by itself.
template <typename... Cases> Overloaded(Cases...) -> Overloaded<Cases...>;

} // namespace

std::string SelfCheckProblem::reason() const {
    // Every case must return the same type for `std::visit`, so the fixed text of the last one is
    // built as a `std::string`. The hash at the end of the code is taken from this text, so each
    // field of a payload has to stay in it.
    return std::visit(
        Overloaded{
            [](const MissingMenuIdentifier& missing) {
                return "Menu Identifier missing: " + missing.identifier;
            },
            [](const OutsideMenu& outside) {
                return "Menu Identifier outside " + outside.menu + ": " + outside.identifier;
            },
            [](const MissingMailString& missing) {
                // The text is named by where it is looked up, as table and key, not by its
                // wording.
                const MailStringKey& where = key(missing.string);
                return "Mail string missing: " + where.table + "/" + where.key;
            },
            [](const UnrecognizedTitle& title) { return "Unrecognized title: " + title.identifier; },
            [](const UnknownMailLanguage&) { return std::string{"Mail's language unknown"}; },
        },
        value);
}

FailureReason SelfCheckProblem::failure() const {
    return std::visit(Overloaded{
                          [](const MissingMenuIdentifier&) { return FailureReason::menuItemMissing; },
                          [](const OutsideMenu&) { return FailureReason::menuItemOutsideMenu; },
                          [](const MissingMailString&) { return FailureReason::mailStringMissing; },
                          [](const UnrecognizedTitle&) { return FailureReason::unrecognizedMenuTitle; },
                          [](const UnknownMailLanguage&) { return FailureReason::mailLanguageUnknown; },
                      },
                      value);
}

std::optional<std::string> SelfCheckProblem::menuIdentifier() const {
    // The return type is spelled out in each case because a string and `nullopt` would otherwise
    // deduce different types. The generic case takes the alternatives without a menu item; a new
    // alternative that has an identifier would fall into it unnoticed unless given its own case.
    return std::visit(
        Overloaded{
            [](const MissingMenuIdentifier& missing) -> std::optional<std::string> {
                return missing.identifier;
            },
            [](const OutsideMenu& outside) -> std::optional<std::string> { return outside.identifier; },
            [](const UnrecognizedTitle& title) -> std::optional<std::string> { return title.identifier; },
            [](const auto&) -> std::optional<std::string> { return std::nullopt; },
        },
        value);
}

CommandFailure commandFailure(const SelfCheckProblem& problem) {
    return CommandFailure{.reason = problem.failure(), .menuIdentifier = problem.menuIdentifier()};
}

// The report -------------------------------------------------------------------------------------

std::optional<SelfCheckProblem> SelfCheckReport::problem(Command command) const {
    // Hands out a copy, so the result does not depend on the report staying alive.
    const auto found = disabled.find(command);
    return found == disabled.end() ? std::nullopt : std::optional(found->second);
}

std::vector<Command> SelfCheckReport::disabledCommands() const {
    // The map's keys are Commands, ordered as declared.
    std::vector<Command> commands;
    for (const auto& [command, problem] : disabled) {
        commands.push_back(command);
    }
    return commands;
}

bool SelfCheckReport::allPassed() const {
    return disabled.empty();
}

std::string SelfCheckReport::summary() const {
    // Counts every entry of the map, whereas `details` lists just those that a catalogue section
    // names. Twelve entries give "12 Commands unavailable in Mail".
    switch (disabled.size()) {
    case 0:
        return "All Commands available in Mail";
    case 1:
        return "1 Command unavailable in Mail";
    default:
        return std::to_string(disabled.size()) + " Commands unavailable in Mail";
    }
}

std::vector<std::string> SelfCheckReport::details(const EffectiveKeymap& keymap) const {
    std::vector<std::string> lines;
    // Walks the catalogue rather than the map, whose order is that of declaration, so that the
    // lines follow the catalogue's sections.
    for (const auto& section : CommandCatalog::sections()) {
        for (const Command command : section.commands) {
            const auto found = disabled.find(command);
            if (found == disabled.end()) {
                continue;
            }
            std::string keys;
            // Labels are joined with a comma, and a Command without keys gets no parentheses.
            // Labels A and B give "Title (A, B): reason"; no labels give "Title: reason".
            for (const KeyLabel& label : CommandKeyLabels::labels(command, keymap, nullptr)) {
                keys += (keys.empty() ? "" : ", ") + label.text();
            }
            std::string line = CommandCatalog::title(command);
            if (!keys.empty()) {
                line += " (" + keys + ")";
            }
            lines.push_back(line + ": " + found->second.reason());
        }
    }
    return lines;
}

std::vector<std::string> SelfCheckReport::details() const {
    return details(EffectiveKeymap::gmail());
}

// The check --------------------------------------------------------------------------------------

namespace SelfCheck {

namespace {

/// The first missing or misplaced required item; every missing identifier goes into `missing`.
std::optional<SelfCheckProblem> menuProblem(const CommandSpec& commandSpec, const MailMenuTree& tree,
                                            std::set<std::string>& missing) {
    std::optional<SelfCheckProblem> problem;
    // The loop goes on after the first problem so that `missing` receives every absent item. With
    // two of three items absent, both go into the set and the earlier one becomes the problem.
    for (const MailMenuItemSpec& item : commandSpec.requiredMenuItems) {
        if (tree.find(item)) {
            continue;
        }
        // Done before the cause is told apart, so an item that Mail moved to another menu is
        // listed here as well.
        missing.insert(item.identifier);
        if (problem) {
            continue;
        }
        // An item that must be in its top menu may still be elsewhere: Mail moved it.
        problem = item.mustBeInTopMenu && tree.contains(item.identifier)
                      ? SelfCheckProblem::outsideMenu(item.identifier, item.topMenu)
                      : SelfCheckProblem::missingMenuIdentifier(item.identifier);
    }
    return problem;
}

bool showsUnrecognizedTitle(const CommandSpec& commandSpec, const MailMenuTree& tree,
                            const MailStrings& strings) {
    // Only a Command with both a menu item and a list of expected titles can be judged by its
    // title.
    if (!commandSpec.menuItem || !commandSpec.titleStates) {
        return false;
    }
    const auto node = tree.find(*commandSpec.menuItem);
    // An absent or blank title tells nothing about what the item does, so it does not disable the
    // Command.
    if (!node || !node->title || MailTitle::normalize(*node->title).empty()) {
        return false;
    }
    return !strings.matchesAny(*node->title, *commandSpec.titleStates);
}

std::optional<SelfCheckProblem> problemOf(Command command, const MailMenuTree& tree,
                                          const std::optional<MailStrings>& strings,
                                          std::set<std::string>& missing) {
    const CommandSpec& commandSpec = spec(command);
    // Menu items come first as they need no language: a Command with an absent item reports that
    // even when Mail's language is unknown.
    if (auto problem = menuProblem(commandSpec, tree, missing)) {
        return problem;
    }
    // A Command that needs no texts passes here, before the language is asked for, so an unknown
    // language disables only those that do need them.
    if (commandSpec.mailStrings.empty()) {
        return std::nullopt;
    }
    if (!strings) {
        return SelfCheckProblem::unknownMailLanguage();
    }
    if (const auto missingStrings = strings->missing(commandSpec.mailStrings); !missingStrings.empty()) {
        return SelfCheckProblem::missingMailString(missingStrings.front());
    }
    // Compared last, once the language is known and none of the needed texts is missing. A true
    // result also means that `menuItem` is set, which the next line relies on.
    if (showsUnrecognizedTitle(commandSpec, tree, *strings)) {
        return SelfCheckProblem::unrecognizedTitle(commandSpec.menuItem->identifier);
    }
    return std::nullopt;
}

} // namespace

SelfCheckReport run(const MailMenuTree& tree, const std::optional<MailStrings>& strings) {
    std::set<std::string> missing;
    SelfCheckReport report;
    for (const Command command : allCases<Command>()) {
        if (auto problem = problemOf(command, tree, strings, missing)) {
            report.disabled.emplace(command, std::move(*problem));
        }
    }
    // The set is already sorted and free of duplicates, which gives the list its promised order.
    report.missingIdentifiers.assign(missing.begin(), missing.end());
    if (strings) {
        report.language = strings->language;
    }
    return report;
}

} // namespace SelfCheck

} // namespace kestrova

// Equal problems produce equal text, so the hash agrees with `operator==`.
std::size_t
std::hash<kestrova::SelfCheckProblem>::operator()(const kestrova::SelfCheckProblem& problem) const noexcept {
    // The reason names the case and every part of its payload.
    return std::hash<std::string>{}(problem.reason());
}
