#include "ui/settings/StandardPanes.hpp"

#include "ui/ports/DesktopFeedbackPorts.hpp"
#include "ui/settings/BehaviorPane.hpp"
#include "ui/settings/KestrovaPane.hpp"
#include "ui/settings/KeymapPaneView.hpp"
#include "ui/settings/QuickFilesPane.hpp"
#include "ui/settings/SnippetsPane.hpp"
#include "ui/settings/UpdatesPane.hpp"

namespace kestrova::ui {

PaneMakers standardPanes(const PaneServices& services) {
    using P = SettingsPaneID;
    return {
        {P::kestrova,
         [services](SettingsModel& model) {
             return new KestrovaPane(model, {services.clock, services.locale, services.terminate});
         }},
        {P::keymap, [](SettingsModel& model) { return new KeymapPaneView(model); }},
        {P::quickFiles, [](SettingsModel& model) { return new QuickFilesPane(model); }},
        {P::behavior,
         [&system = services.system](SettingsModel& model) {
             return new BehaviorPane(model, [&system] { return system.operatingSystemVersion().major; });
         }},
        {P::snippets, SnippetsPane::maker(std::make_shared<QtBeeper>(), services.locale)},
        {P::updates, [services](SettingsModel& model) { return new UpdatesPane(model, services.version); }},
        {P::diagnostics,
         [services](SettingsModel& model) { return new DiagnosticsPane(model, services.revealFolder); }},
    };
}

} // namespace kestrova::ui
