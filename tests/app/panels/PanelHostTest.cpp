/*
 * Checks which window a panel is tied to, given the panel's role and which windows exist at that
 * moment. Pickers and the help follow the keyboard, whereas the ring and cards go to Mail's window
 * wherever the keyboard is. The choice depends on its two arguments alone, so the rows need no
 * setup.
 */
#include "app/panels/PanelHost.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(PanelHost, TiesAPanelOpenedByAKeyToTheWindowTheKeyWasPressedIn) {
    using enum HostWindowKind;
    static const struct {
        const char* name;
        PanelRole role;
        // In order: what has the keyboard, the window that a panel with the keyboard is tied to,
        // and Mail's window. The middle one counts only when the first is a panel.
        HostFacts facts;
        // A picker falls back step by step: the window with the keyboard, then the host of the
        // panel that has it, then Mail's window, then none. A ring or card has no such chain, so a
        // card is left with none when Mail's window is gone, even though another window has the
        // keyboard.
        PanelHost host;
    } cases[] = {
        {"the snippet picker in a compose window",
         PanelRole::picker,
         {window, gone, window},
         PanelHost::keyWindow},
        {"a picker opened from Settings, Mail gone",
         PanelRole::picker,
         {window, gone, gone},
         PanelHost::keyWindow},
        {"the help in a compose window",
         PanelRole::helpOverlay,
         {window, gone, window},
         PanelHost::keyWindow},
        // The palette that opens Move to still has the keyboard as it closes.
        {"a picker opened from the palette",
         PanelRole::picker,
         {panel, window, window},
         PanelHost::keyPanelsHost},
        {"a picker opened from a panel tied to nothing",
         PanelRole::picker,
         {panel, gone, window},
         PanelHost::mailWindow},
        {"no window has the keyboard", PanelRole::picker, {gone, gone, window}, PanelHost::mailWindow},
        {"nothing shows at all", PanelRole::picker, {gone, gone, gone}, PanelHost::none},
        {"the ring while a compose window has the keyboard",
         PanelRole::selectModeRing,
         {window, gone, window},
         PanelHost::mailWindow},
        {"a card while Settings has the keyboard",
         PanelRole::card,
         {window, gone, window},
         PanelHost::mailWindow},
        {"a card without Mail's window", PanelRole::card, {window, gone, gone}, PanelHost::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PanelHosts::hostFor(c.role, c.facts), c.host) << c.name;
    }
}

} // namespace
} // namespace kestrova
