/*
 * Pins down the status card: which state wins when several apply, and which texts go with it. The
 * constructor derives the card's fields from the enabled and trusted flags, an optional self-check
 * report and a keymap. The reports are built by hand in report(), so no running Mail is needed.
 */
#include "core/panes/KestrovaCard.hpp"

#include "core/keymap/EffectiveKeymap.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using CardStatus = KestrovaCard::Status;

// Turns off each given command with the same menu problem. Missing identifiers are kept apart from
// disabled commands, so a report can have the first without the second.
SelfCheckReport report(std::vector<Command> disabled, std::vector<std::string> missing = {}) {
    SelfCheckReport result;
    result.missingIdentifiers = std::move(missing);
    for (const Command command : disabled) {
        result.disabled.emplace(command, SelfCheckProblem::missingMenuIdentifier("Mail.menuBar.x"));
    }
    return result;
}

TEST(KestrovaCard, TakesTheFirstMatchingState) {
    // A missing identifier that disables no command still reads as "All Commands available in
    // Mail".
    const SelfCheckReport clean = report({}, {"Mail.menuBar.unused"});
    const SelfCheckReport one = report({Command::archive});
    const SelfCheckReport two = report({Command::archive, Command::trash});
    const std::string notChecked = "Mail’s menus are checked when Mail opens";
    // The rows overlap to fix the precedence: needsAccessibility beats both paused and unavailable
    // commands, and paused beats unavailable commands. The self-check text and the count ignore
    // that order, so a paused card still reports 2 Commands unavailable.
    const struct {
        bool enabled;
        bool trusted;
        std::optional<SelfCheckReport> report;
        CardStatus status;
        std::string line;
        std::string selfCheck;
        std::size_t unavailable;
    } cases[] = {
        {false, false, std::nullopt, CardStatus::needsAccessibility, "Kestrova needs Accessibility",
         notChecked, 0},
        {true, false, two, CardStatus::needsAccessibility, "Kestrova needs Accessibility",
         "2 Commands unavailable in Mail", 2},
        {true, true, std::nullopt, CardStatus::on, "On", notChecked, 0},
        {true, true, clean, CardStatus::on, "On", "All Commands available in Mail", 0},
        {false, true, two, CardStatus::off, "Paused", "2 Commands unavailable in Mail", 2},
        {true, true, one, CardStatus::commandsUnavailable, "1 Command unavailable in Mail",
         "1 Command unavailable in Mail", 1},
    };
    for (const auto& testCase : cases) {
        const KestrovaCard card(testCase.enabled, testCase.trusted, testCase.report,
                                EffectiveKeymap::gmail());
        EXPECT_EQ(card.status, testCase.status);
        EXPECT_EQ(card.statusLine, testCase.line);
        // The mode follows the enabled flag alone, so an untrusted card can say "On" here while
        // its status line asks for Accessibility.
        EXPECT_EQ(card.mode, testCase.enabled ? "On" : "Paused");
        EXPECT_EQ(card.accessibility, testCase.trusted ? "Allowed" : "Not allowed");
        EXPECT_EQ(card.selfCheck, testCase.selfCheck);
        EXPECT_EQ(card.unavailableCommands.size(), testCase.unavailable);
    }
}

TEST(KestrovaCard, ListsTurnedOffCommandsForTheKeymap) {
    // Trash is passed first, yet Archive must head the card's list, so the order does not come
    // from the caller.
    const SelfCheckReport two = report({Command::trash, Command::archive});
    const KestrovaCard card(true, true, two, EffectiveKeymap::gmail());
    EXPECT_EQ(card.unavailableCommands, two.details(EffectiveKeymap::gmail()));
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test; the problem text after the colon is left open.
    EXPECT_EQ(card.unavailableCommands.front().rfind("Archive (e, ]): ", 0), 0U)
        << card.unavailableCommands.front();
}

TEST(KestrovaCard, MenuBarIconNoteNamesThePaletteShortcut) {
    EXPECT_EQ(
        KestrovaCard::menuBarIconNote(EffectiveKeymap::gmail()),
        "When the icon is hidden, open Kestrova again from Applications, or press ⌘K in Mail and choose "
        "Kestrova Settings…, to come back here.");
    KeyOverrides overrides;
    overrides.chords.emplace(ChordAction::commandPalette,
                             KeyChord(Modifiers{Modifiers::control, Modifiers::command}, "p"));
    const EffectiveKeymap changed(BaseKeymap::gmail, overrides, ReplyKey::reply, SendKey::send, {});
    EXPECT_EQ(
        KestrovaCard::menuBarIconNote(changed),
        "When the icon is hidden, open Kestrova again from Applications, or press ⌃⌘P in Mail and choose "
        "Kestrova Settings…, to come back here.");
}

} // namespace
} // namespace kestrova
