#pragma once

// A key pressed in the simulated Mail's window, as the fake event services take it: the Mac key
// code of the physical key and the event's own modifiers, as the panels read them
// (`ui/panels/KeyEventTranslation`), so that the engine makes the character through the layout,
// and the characters the layout typed, which Mail's fields take.

#include "core/keys/LayoutScan.hpp"
#include "sim/events/FakeEventServices.hpp"

#include <QKeyEvent>
#include <cstdint>
#include <optional>

namespace kestrova::ui::MailKeyPress {

/// The key of `event` on a keyboard of `keyboardType`: the physical key's code where the event
/// carries a native scan code, else the code of the key that types Qt's key on `layout`; nothing
/// for a key neither knows (a lone modifier, a media key).
std::optional<sim::FakeEventServices::Key> key(const QKeyEvent& event, const LayoutScan& layout,
                                               std::uint32_t keyboardType);

} // namespace kestrova::ui::MailKeyPress
