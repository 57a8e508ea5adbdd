/*
 * Supplies the tour's steps, each pairing a key label and texts with the Commands that complete
 * it. The base keymap picks between a fixed list and one built around the command palette's chord,
 * and a Command that was run is then tested against a step's own list.
 */
#include "core/onboarding/TourStep.hpp"

#include "core/keymap/EffectiveKeymap.hpp"

#include <algorithm>

namespace kestrova {

namespace {

constexpr const char* helpTitle = "Press ? any time";

/// Every Command but Show Help: any Command run from the palette or by a key completes the step.
std::vector<Command> everyCommandButHelp() {
    // Show Help is left out because it completes the step after this one in the palette tour.
    std::vector<Command> commands;
    for (const Command command : allCases<Command>()) {
        if (command != Command::showHelp) {
            commands.push_back(command);
        }
    }
    return commands;
}

} // namespace

const std::vector<TourStep>& TourStep::all() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const std::vector<TourStep> steps{
        {"j", "Press j to move down", "The list highlight moves to the next message.", {Command::next}},
        {"k", "Press k to move back up", "Arrow keys still work too.", {Command::previous}},
        {"e",
         "Press e to archive",
         "The selected message goes to Archive.",
         {Command::archive, Command::archiveThenPrevious}},
        {"?", helpTitle, "It shows every key. Esc closes it.", {Command::showHelp}},
    };
    return steps;
}

std::vector<TourStep> TourStep::steps(const EffectiveKeymap& keymap) {
    // Every base keymap but none gets the fixed steps, whose key labels are literals and not
    // looked up in the keymap.
    if (keymap.base() != BaseKeymap::none) {
        return all();
    }
    const std::string palette = keymap.chord(ChordAction::commandPalette).label();
    return {
        {palette, "Press " + palette + " to run any Command",
         "Type a few letters, such as “archive”, then press Return.", everyCommandButHelp()},
        {"?", helpTitle, "It shows Mail’s own keyboard shortcuts. Esc closes it.", {Command::showHelp}},
    };
}

bool TourStep::advances(Command command) const {
    return std::ranges::find(commands, command) != commands.end();
}

} // namespace kestrova
