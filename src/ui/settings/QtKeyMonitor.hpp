#pragma once

#include "app/settings/KeyMonitor.hpp"

namespace kestrova::ui {

/// The Settings window's key monitor: while a subscription lives, an application event filter
/// takes the key presses meant for a widget of the window named `kestrova::SettingsWindow::windowID`, before
/// the window or its shortcuts see them, and hands each to the handler once (auto-repeats marked).
/// A key the handler swallows goes no further. Every other window's keys pass untouched.
class QtKeyMonitor final : public KeyMonitor {
public:
    [[nodiscard]] platform::Subscription addLocalKeyDownMonitor(Handler handler) override;
};

} // namespace kestrova::ui
