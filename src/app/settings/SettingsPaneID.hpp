#pragma once

// The panes of the Settings window, apart from the model, so that what only names a pane (the
// status menu, the window, the sidebar) need not see the model.

#include "core/support/RawValues.hpp"

#include <string>
#include <string_view>

namespace kestrova {

/// The panes in the order the window lists them.
enum class SettingsPaneID { kestrova, keymap, quickFiles, behavior, snippets, updates, diagnostics };
enum class SettingsPaneColor { blue, purple, indigo, teal, orange, gray };

template <> struct RawValues<SettingsPaneID> {
    using P = SettingsPaneID;
    static constexpr std::array table{
        RawValue{P::kestrova, "kestrova"},       RawValue{P::keymap, "keymap"},
        RawValue{P::quickFiles, "quickFiles"},   RawValue{P::behavior, "behavior"},
        RawValue{P::snippets, "snippets"},       RawValue{P::updates, "updates"},
        RawValue{P::diagnostics, "diagnostics"},
    };
};

/// The sidebar's and the pane's title.
std::string_view title(SettingsPaneID pane);
/// The window's title on the pane: the program's name with the pane's ("Kestrova Settings —
/// Diagnostics"), so that its task-bar button says whose settings these are; the first pane,
/// titled after the program, adds nothing to it.
std::string windowTitle(SettingsPaneID pane);
/// The symbol of the pane's icon.
std::string_view symbolName(SettingsPaneID pane);
SettingsPaneColor color(SettingsPaneID pane);

} // namespace kestrova
