/*
 * Builds the table that pairs each pane identifier with a function making that pane. A pane comes
 * into being when its maker is called with the models, and takes whatever the models don't supply
 * from the services captured here.
 */
#include "ui/settings/StandardPanes.hpp"

#include "app/settings/SettingsPaneModels.hpp"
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
         [services](SettingsPaneModels& models) {
             // The lambda holds its own copy of the services, so it can run after this function
             // returns. The clock and system in that copy are still references, and must outlive
             // the makers.
             return new KestrovaPane(models, {services.clock, services.locale, services.terminate});
         }},
        {P::keymap,
         [](SettingsPaneModels& models) { return new KeymapPaneView(*models.keymap, *models.settings); }},
        {P::quickFiles,
         [](SettingsPaneModels& models) { return new QuickFilesPane(*models.quickFiles, *models.system); }},
        {P::behavior,
         [&system = services.system](SettingsPaneModels& models) {
             // The capture is bound to the object that `services.system` refers to, not to the
             // parameter itself, so it stays valid as long as that object does.
             return new BehaviorPane(*models.settings, *models.system, *models.archiveMailbox,
                                     [&system] { return system.operatingSystemVersion().major; });
         }},
        {P::snippets, SnippetsPane::maker(std::make_shared<QtBeeper>(), services.locale)},
        {P::updates,
         [services](SettingsPaneModels& models) {
             return new UpdatesPane(models.updates, models.writes, services.version);
         }},
        {P::diagnostics,
         [services](SettingsPaneModels& models) {
             return new DiagnosticsPane(models, services.revealFolder);
         }},
    };
}

} // namespace kestrova::ui
