#pragma once

// The real Settings window over the Settings model of the model rig, with its controller on the
// virtual clock, the frame kept in the rig's user defaults and the screens as Qt has them.

#include "app/settings/SettingsWindowController.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "support/app/SettingsModelRig.hpp"
#include "support/ui/FakeSettingsPane.hpp"
#include "ui/ports/QtScreens.hpp"
#include "ui/settings/SettingsWindow.hpp"
#include "ui/settings/StandardPanes.hpp"

#include <QCoreApplication>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace kestrova::ui {

struct SettingsWindowRig;

struct SettingsWindowRigOptions {
    /// The panes' makers; a placeholder for every pane not given.
    std::function<PaneMakers(SettingsWindowRig& rig)> makers{};
    std::shared_ptr<platform::InMemoryUserDefaults> frames =
        std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<UpdateController> updates{};
    std::shared_ptr<CommandLogWriter> log{};
    /// The snippet store the Snippets pane edits, made over the model rig; the rig's recording
    /// one when not given.
    std::function<std::shared_ptr<AppSnippetStore>(fixtures::SettingsModelRig& rig)> snippets{};
};

struct SettingsWindowRig {
    using Options = SettingsWindowRigOptions;

    /// The panes the program has, version "1.4", revealing folders into `revealed` (taken while
    /// `fileManager`), on the rig's `system`.
    static PaneMakers programPanes(SettingsWindowRig& rig) {
        return standardPanes({rig.settings.scheduler, icu::Locale::getUS(), [&rig] { ++rig.terminations; },
                              "1.4",
                              [&rig](const std::filesystem::path& folder) {
                                  rig.revealed.push_back(folder);
                                  return rig.fileManager;
                              },
                              rig.system});
    }

    explicit SettingsWindowRig(Options options = {}) : frameDefaults(std::move(options.frames)) {
        settings.updates = std::move(options.updates);
        settings.log = std::move(options.log);
        if (options.snippets) {
            settings.snippetStore = options.snippets(settings);
        }
        settings.make();
        controller = SettingsWindowController::make(
            settings.models, {settings.scheduler.mainQueue(), frameDefaults, std::make_shared<QtScreens>()},
            SettingsWindow::maker(withPlaceholders(options.makers ? options.makers(*this) : PaneMakers{}),
                                  [this] { ++terminations; }));
    }
    ~SettingsWindowRig() {
        if (controller->view()) {
            window().hide();
        }
    }

    SettingsPaneModels& models() { return *settings.models; }
    SettingsWindow& window() { return dynamic_cast<SettingsWindow&>(*controller->view()); }
    /// Shows the window on `pane` and gives its widget.
    template <typename PaneWidget> PaneWidget& show(SettingsPaneID pane) {
        controller->show(pane);
        settle();
        return dynamic_cast<PaneWidget&>(*window().pane(pane));
    }
    /// Runs what the models' changes left for the main queue, then Qt's posted events.
    void settle() {
        settings.scheduler.runUntilIdle();
        QCoreApplication::processEvents();
    }

    /// Made first, so it outlives the panes that read it.
    sim::FakeSystemFacts system;
    fixtures::SettingsModelRig settings;
    std::shared_ptr<platform::InMemoryUserDefaults> frameDefaults;
    std::shared_ptr<SettingsWindowController> controller;
    int terminations = 0;
    std::vector<std::filesystem::path> revealed;
    /// Whether a file manager takes the folders revealed.
    bool fileManager = true;
};

} // namespace kestrova::ui
