#pragma once

#include "engine/mail/SnippetComposeWindow.hpp"
#include "engine/mail/SnoozeDialog.hpp"

#include <memory>

namespace kestrova {

/// What the picker and snippet sessions reach Mail through besides the engine's ports. Given once
/// before the engine starts; a missing piece fails the Commands that need it.
struct PickerServices {
    /// Fills Mail's Remind Me sheet with a picked time; by default, and when given none, the
    /// engine's own `SnoozeDialog::RemindMeSheet` over its ports.
    std::shared_ptr<SnoozeDialog::Applying> snooze{};
    /// The compose window a snippet is typed into.
    SnippetComposeWindow::Maker composeWindow{};
};

} // namespace kestrova
