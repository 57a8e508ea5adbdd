#pragma once

// A key pressed in the simulated Mail's window, as the fake event services take it: the Mac key
// code of the same key on the user's layout and the modifier flags. Modifiers map as Qt maps them
// on the designed-for platform: Command = Control key, Control = Meta key, Option = Alt key.

#include "core/keys/LayoutScan.hpp"
#include "sim/events/FakeEventServices.hpp"

#include <Qt>
#include <optional>

namespace kestrova::ui::MailKeyPress {

/// The key for Qt's key `qtKey` held with `modifiers`; nothing for a key the layout has no code
/// for (a lone modifier, a media key).
std::optional<sim::FakeEventServices::Key> key(int qtKey, Qt::KeyboardModifiers modifiers, bool autorepeat,
                                               const LayoutScan& layout);

} // namespace kestrova::ui::MailKeyPress
