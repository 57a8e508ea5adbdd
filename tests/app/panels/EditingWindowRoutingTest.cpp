/*
 * Checks which key presses an editing window handles itself. One routing gets hooks that write to
 * a shared list, and each case compares both route's answer and what was heard, since a press can
 * be offered and still refused.
 */
#include "app/panels/EditingWindowRouting.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Flags = KeyEventFlags;

// The key code is 0 for each press, so only characters, flags and direction can tell presses apart
// here.
KeyEvent press(std::string ignoringModifiers, Flags flags, bool isKeyDown = true) {
    return {0, ignoringModifiers, ignoringModifiers, flags, false, isKeyDown};
}

TEST(EditingWindowRouting, ClosesQuitsAndEditsWithCommandAlone) {
    std::vector<std::string> heard;
    EditingWindowRouting routing;
    routing.performClose = [&] { heard.push_back("close"); };
    routing.terminate = [&] { heard.push_back("terminate"); };
    // Nothing focused takes paste.
    const auto sendEditAction = [&](EditAction action) {
        // The number is the enum's own value, so reordering EditAction changes the expected "edit
        // 0" and "edit 3".
        heard.push_back("edit " + std::to_string(static_cast<int>(action)));
        return action != EditAction::paste;
    };

    // Caps Lock beside Command is ignored, while Shift or Option keeps the press from reaching any
    // hook. Command-V is offered as "edit 3" and refused, so route returns false.
    static const struct {
        KeyEvent event;
        bool handled;
        std::vector<std::string> heard;
    } cases[] = {
        {press("w", Flags::command), true, {"close"}},
        {press("q", Flags::command), true, {"terminate"}},
        {press("q", Flags::command | Flags::capsLock), true, {"terminate"}},
        {press("W", Flags::command | Flags::shift), false, {}},
        {press("q", Flags::command | Flags::option), false, {}},
        {press("w", Flags::control), false, {}},
        {press("w", Flags::command, /*isKeyDown=*/false), false, {}},
        {press("a", Flags::command), true, {"edit 0"}},
        {press("v", Flags::command), false, {"edit 3"}},
        {press("k", Flags::command), false, {}},
    };
    for (const auto& c : cases) {
        heard.clear();
        EXPECT_EQ(routing.route(c.event, sendEditAction), c.handled) << c.event.charactersIgnoringModifiers;
        EXPECT_EQ(heard, c.heard) << c.event.charactersIgnoringModifiers;
    }
}

} // namespace
} // namespace kestrova
