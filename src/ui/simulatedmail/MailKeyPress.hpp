#pragma once

// A key pressed in the simulated Mail's window, as the fake event services take it: the Mac key
// code of the same key on the user's layout and the flags, both as the panels read them
// (`ui/panels/QtKeys`).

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
