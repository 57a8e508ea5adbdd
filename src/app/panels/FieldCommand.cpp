/*
 * Looks up a key-down's picker command in a table of key codes, after turning away releases and
 * presses with Control, Option or Command.
 */
#include "app/panels/FieldCommand.hpp"

#include <cstdint>

namespace kestrova {

namespace {

// Mac virtual key codes.
struct KeyCommand {
    std::uint16_t keyCode;
    // Must equal the Shift state of the press: code 48 with Shift passes over the tab row and
    // gives backTab, while 126 with Shift gives nothing.
    bool shift;
    FieldCommand command;
};

constexpr KeyCommand keyCommands[] = {
    {126, false, FieldCommand::up},     {125, false, FieldCommand::down},
    {48, false, FieldCommand::tab},     {48, true, FieldCommand::backTab},
    {116, false, FieldCommand::pageUp}, {121, false, FieldCommand::pageDown},
    {36, false, FieldCommand::newline}, {76, false, FieldCommand::newline},
    {53, false, FieldCommand::cancel},
};

} // namespace

std::optional<FieldCommand> fieldCommand(const KeyEvent& event) {
    // Caps Lock and the numeric pad flag are dropped here, so neither keeps a key from matching.
    const Modifiers modifiers = event.flags.modifiers();
    if (!event.isKeyDown || !modifiers.isSubset(Modifiers::shift)) {
        return std::nullopt;
    }
    for (const KeyCommand& entry : keyCommands) {
        if (entry.keyCode == event.keyCode && entry.shift == modifiers.contains(Modifiers::shift)) {
            return entry.command;
        }
    }
    return std::nullopt;
}

} // namespace kestrova
