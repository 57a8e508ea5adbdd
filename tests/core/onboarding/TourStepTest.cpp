/*
 * Checks which steps the tour shows for a keymap and which commands move it on. steps() gives
 * keymaps with single keys the fixed list from all(), and gives the keymap without keys a shorter
 * tour built around the palette chord. advances() then tells whether a command completes a given
 * step.
 */
#include "core/onboarding/TourStep.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "support/core/keymap/EffectiveKeymaps.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// Sets an empty binding for Command::next, so the tests show that the tour text does not follow
// changed bindings. Without a palette chord no chord entry is made, which leaves the default in
// force.
KeyOverrides overrides(std::optional<KeyChord> palette) {
    KeyOverrides result;
    result.bindings[Command::next] = {};
    if (palette) {
        result.chords.emplace(ChordAction::commandPalette, *palette);
    }
    return result;
}

TEST(TourStep, SingleKeyKeymapsTourJKEAndHelpWhateverTheirOverrides) {
    const KeyChord paletteOverride(Modifiers{Modifiers::command, Modifiers::shift}, "p");
    for (const BaseKeymap base : {BaseKeymap::gmail, BaseKeymap::superhuman}) {
        for (const KeyOverrides& changes : {KeyOverrides{}, overrides(paletteOverride)}) {
            const std::vector<TourStep> steps = TourStep::steps(keymap(base, changes));
            EXPECT_EQ(steps, TourStep::all()) << rawValue(base);
        }
    }
    const std::vector<TourStep>& all = TourStep::all();
    // Stops the test here on a wrong count, because the checks below index up to all[3].
    ASSERT_EQ(all.size(), 4U);
    EXPECT_EQ(
        all[0],
        (TourStep{
            "j", "Press j to move down", "The list highlight moves to the next message.", {Command::next}}));
    EXPECT_EQ(all[1],
              (TourStep{"k", "Press k to move back up", "Arrow keys still work too.", {Command::previous}}));
    // Either archive command completes this step, so the tour does not stall when archiving also
    // moves the selection.
    EXPECT_EQ(all[2], (TourStep{"e",
                                "Press e to archive",
                                "The selected message goes to Archive.",
                                {Command::archive, Command::archiveThenPrevious}}));
    EXPECT_EQ(all[3],
              (TourStep{"?", "Press ? any time", "It shows every key. Esc closes it.", {Command::showHelp}}));
}

TEST(TourStep, TheKeymapWithoutKeysToursThePaletteByItsChordInForce) {
    // The shown key comes from the chord in force: the override with "p" is displayed with its
    // modifiers first and a capital P, and the same text goes into the title.
    const struct {
        const char* name;
        std::optional<KeyChord> override;
        const char* key;
    } cases[] = {
        {"default chord", std::nullopt, "⌘K"},
        {"overridden chord", KeyChord(Modifiers{Modifiers::command, Modifiers::shift}, "p"), "⌘⇧P"},
    };
    for (const auto& test : cases) {
        const std::vector<TourStep> steps =
            TourStep::steps(keymap(BaseKeymap::none, overrides(test.override)));
        ASSERT_EQ(steps.size(), 2U) << test.name;
        EXPECT_EQ(steps[0].key, test.key) << test.name;
        EXPECT_EQ(steps[0].title, std::string("Press ") + test.key + " to run any Command") << test.name;
        EXPECT_EQ(steps[0].detail, "Type a few letters, such as “archive”, then press Return.");
        // Title and key match the last step of all(), but the detail differs, as this keymap has
        // no Kestrova keys to list.
        EXPECT_EQ(steps[1], (TourStep{"?",
                                      "Press ? any time",
                                      "It shows Mail’s own keyboard shortcuts. Esc closes it.",
                                      {Command::showHelp}}));
    }
}

TEST(TourStep, AdvancesOnlyOnItsOwnCommands) {
    const TourStep& archive = TourStep::all()[2];
    EXPECT_TRUE(archive.advances(Command::archive));
    EXPECT_TRUE(archive.advances(Command::archiveThenPrevious));
    EXPECT_FALSE(archive.advances(Command::trash));

    const TourStep palette = TourStep::steps(keymap(BaseKeymap::none))[0];
    // The palette can run any Command, so all of them advance this step except showHelp, which
    // belongs to the step after it. The size and the loop below together fix the exact contents.
    EXPECT_EQ(palette.commands.size(), caseCount<Command>() - 1);
    for (const Command command : allCases<Command>()) {
        EXPECT_EQ(palette.advances(command), command != Command::showHelp) << rawValue(command);
    }
}

} // namespace
} // namespace kestrova
