#pragma once

#include "platform/clock/Clock.hpp"
#include "platform/system/SystemFacts.hpp"
#include "ui/settings/DiagnosticsPane.hpp"
#include "ui/settings/SettingsPanes.hpp"

#include <functional>
#include <string>
#include <unicode/locid.h>

namespace kestrova::ui {

/// What the panes reach beyond the model.
struct PaneServices {
    const platform::Clock& clock;
    icu::Locale locale;
    /// Ends the application.
    std::function<void()> terminate;
    /// The running version as the diagnostics facts write it.
    std::string version;
    DiagnosticsPane::RevealFolder revealFolder;
    /// The running system, whose major version decides the Behavior pane's sections.
    const platform::SystemFacts& system;
};

/// The makers of every pane.
PaneMakers standardPanes(const PaneServices& services);

} // namespace kestrova::ui
