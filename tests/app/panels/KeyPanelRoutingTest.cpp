/*
 * Checks how a key event turns into an edit action, a panel shortcut or a field command. The
 * routing test fixes an order: Control with one character goes to onControlKey, an edit shortcut
 * is first offered through sendEditAction, and a Command key not taken there goes to onCommandKey.
 * Plain keys such as Return and Escape are not taken by route; fieldCommand and isCancel classify
 * those by themselves.
 */
#include "app/panels/KeyPanelRouting.hpp"

#include "app/panels/EditShortcuts.hpp"
#include "app/panels/FieldCommand.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Flags = KeyEventFlags;

// The same text fills both character fields, so no case tells them apart. The key code is given
// separately because fieldCommand is also tested with keys that carry no text.
KeyEvent press(std::uint16_t keyCode, std::string ignoringModifiers, Flags flags, bool isKeyDown = true) {
    return {keyCode, ignoringModifiers, ignoringModifiers, flags, false, isKeyDown};
}

// The letter decides, not the key code: code 0 with "a" selects all, but code 0 with an empty
// string gives nothing. Letter case does not count while the Shift flag does: "A" with Command
// alone is still select all, "A" with Shift is nothing, and "Z" with Shift is redo. Caps Lock and
// the numeric pad and function flags are ignored; Option beside Command rules the press out.
TEST(EditShortcuts, MapsOnlyTheStandardEditKeysWithCommand) {
    static const struct {
        KeyEvent event;
        std::optional<EditAction> action;
    } cases[] = {
        {press(0, "a", Flags::command), EditAction::selectAll},
        {press(8, "c", Flags::command), EditAction::copy},
        {press(7, "x", Flags::command), EditAction::cut},
        {press(9, "v", Flags::command), EditAction::paste},
        {press(6, "z", Flags::command), EditAction::undo},
        {press(6, "Z", Flags::command | Flags::shift), EditAction::redo},
        {press(6, "z", Flags::command | Flags::capsLock), EditAction::undo},
        {press(6, "z", Flags::command | Flags::numericPad | Flags::function), EditAction::undo},
        {press(0, "A", Flags::command), EditAction::selectAll},
        {press(0, "A", Flags::command | Flags::shift), std::nullopt},
        {press(8, "c", Flags::command | Flags::option), std::nullopt},
        {press(8, "c", Flags::control), std::nullopt},
        {press(8, "c", Flags{}), std::nullopt},
        {press(0, "a", Flags::command, /*isKeyDown=*/false), std::nullopt},
        {press(0, "", Flags::command), std::nullopt},
        {press(0, "ab", Flags::command), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EditShortcuts::action(c.event), c.action)
            << c.event.charactersIgnoringModifiers << " flags " << int(c.event.flags.rawValue());
    }
}

TEST(KeyPanelRouting, SendsControlAloneAndCommandKeysToTheirHooksBeforeTheField) {
    std::vector<std::string> heard;
    KeyPanelRouting routing;
    // Gets the character in lower case: Control with "N" is heard as "control n". The answer given
    // here becomes route's answer, so Control-P is heard and still goes on.
    routing.onControlKey = [&](const std::string& character) {
        heard.push_back("control " + character);
        return character == "n";
    };
    // No row expects "cancel": route must leave Escape to the field, and a call to this hook from
    // there would show up in the list.
    routing.onCancel = [&] { heard.push_back("cancel"); };
    // Asked when the key is no edit shortcut, or after the edit action was refused.
    routing.onCommandKey = [&](const KeyEvent& event) {
        heard.push_back("command " + event.charactersIgnoringModifiers);
        return event.charactersIgnoringModifiers == "k";
    };
    // The focused field takes every edit action but copy (as when nothing is selected).
    const auto sendEditAction = [&](EditAction action) {
        heard.push_back("edit " + std::to_string(static_cast<int>(action)));
        return action != EditAction::copy;
    };

    // Control is matched more strictly than Command is in EditShortcuts: Caps Lock or the numeric
    // pad flag beside it already keeps the key from the hook. Command-C runs the whole chain:
    // offered as "edit 1", refused, heard as "command c", refused again, so route returns false.
    static const struct {
        const char* name;
        KeyEvent event;
        bool handled;
        std::vector<std::string> heard;
    } cases[] = {
        {"Control-N", press(45, "n", Flags::control), true, {"control n"}},
        {"Control-N typed as a capital", press(45, "N", Flags::control), true, {"control n"}},
        {"Control-P, which the owner does not take", press(35, "p", Flags::control), false, {"control p"}},
        {"Control-Shift-N", press(45, "N", Flags::control | Flags::shift), false, {}},
        {"Control-N with Caps Lock", press(45, "n", Flags::control | Flags::capsLock), false, {}},
        {"Control on the numeric pad", press(83, "1", Flags::control | Flags::numericPad), false, {}},
        {"Control-Option-N", press(45, "n", Flags::control | Flags::option), false, {}},
        {"Control without a character", press(45, "", Flags::control), false, {}},
        {"Control-N released", press(45, "n", Flags::control, false), false, {}},
        {"Escape, which the field sees first", press(53, "\x1b", Flags{}), false, {}},
        {"⌘A, which the field takes", press(0, "a", Flags::command), true, {"edit 0"}},
        {"⌘C, which nothing takes, falls through to the owner",
         press(8, "c", Flags::command),
         false,
         {"edit 1", "command c"}},
        {"⌘K, the owner's chord", press(40, "k", Flags::command), true, {"command k"}},
        {"a typed letter", press(0, "a", Flags{}), false, {}},
        {"Return", press(36, "\r", Flags{}), false, {}},
    };
    for (const auto& c : cases) {
        heard.clear();
        EXPECT_EQ(routing.route(c.event, sendEditAction), c.handled) << c.name;
        EXPECT_EQ(heard, c.heard) << c.name;
    }
}

// An unset hook counts as one that does not take the key, so an owner may set just the hooks it
// needs.
TEST(KeyPanelRouting, WithoutHooksEveryKeyGoesOnToTheField) {
    const KeyPanelRouting routing;
    const auto refuse = [](EditAction) { return false; };
    EXPECT_FALSE(routing.route(press(45, "n", Flags::control), refuse));
    EXPECT_FALSE(routing.route(press(40, "k", Flags::command), refuse));
    // There is no result to compare; the test passes when this returns although no onCancel is
    // set.
    routing.cancelOperation();
}

// Caps Lock does not change what Escape means but Shift does, and releasing the key is not a
// second cancel.
TEST(KeyPanelRouting, TellsTheCancelKey) {
    EXPECT_TRUE(KeyPanelRouting::isCancel(press(53, "\x1b", Flags{})));
    EXPECT_TRUE(KeyPanelRouting::isCancel(press(53, "\x1b", Flags::capsLock)));
    EXPECT_FALSE(KeyPanelRouting::isCancel(press(53, "\x1b", Flags::shift)));
    EXPECT_FALSE(KeyPanelRouting::isCancel(press(53, "\x1b", Flags{}, /*isKeyDown=*/false)));
    EXPECT_FALSE(KeyPanelRouting::isCancel(press(36, "\r", Flags{})));
}

// The arrow rows carry no text, so the key code has to decide. Shift turns Tab, 48, into backTab,
// but Shift with the up arrow, 126, gives nothing. The function and numeric pad flags do not count
// as modifiers, so the arrows and code 76 keep their commands.
TEST(FieldCommand, GivesTheFieldKeysOnlyWithoutModifiers) {
    static const struct {
        KeyEvent event;
        std::optional<FieldCommand> command;
    } cases[] = {
        {press(126, "", Flags::function | Flags::numericPad), FieldCommand::up},
        {press(125, "", Flags::function | Flags::numericPad), FieldCommand::down},
        {press(48, "\t", Flags{}), FieldCommand::tab},
        {press(48, "\t", Flags::shift), FieldCommand::backTab},
        {press(116, "", Flags::function), FieldCommand::pageUp},
        {press(121, "", Flags::function), FieldCommand::pageDown},
        {press(36, "\r", Flags{}), FieldCommand::newline},
        {press(76, "\x03", Flags::numericPad), FieldCommand::newline},
        {press(53, "\x1b", Flags::capsLock), FieldCommand::cancel},
        {press(126, "", Flags::shift), std::nullopt},
        {press(36, "\r", Flags::command), std::nullopt},
        {press(36, "\r", Flags::option), std::nullopt},
        {press(48, "\t", Flags::control), std::nullopt},
        {press(36, "\r", Flags{}, /*isKeyDown=*/false), std::nullopt},
        {press(0, "a", Flags{}), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fieldCommand(c.event), c.command)
            << c.event.keyCode << " flags " << int(c.event.flags.rawValue());
    }
}

} // namespace
} // namespace kestrova
