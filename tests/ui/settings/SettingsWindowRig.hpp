#pragma once

// The real Settings window over the Settings model of the model rig, with its controller on the
// virtual clock, the frame kept in the rig's user defaults and the screens as Qt has them.

#include "app/settings/SettingsWindowController.hpp"
#include "support/app/SettingsModelRig.hpp"
#include "ui/ports/QtScreens.hpp"
#include "ui/settings/SettingsWindow.hpp"

#include <QCoreApplication>
#include <memory>

namespace kestrova::ui {

struct SettingsWindowRig {
    explicit SettingsWindowRig(PaneMakers makers = {},
                               std::shared_ptr<platform::InMemoryUserDefaults> frames =
                                   std::make_shared<platform::InMemoryUserDefaults>())
        : frameDefaults(std::move(frames)) {
        settings.make();
        controller = SettingsWindowController::make(
            settings.model, {settings.scheduler.mainQueue(), frameDefaults, std::make_shared<QtScreens>()},
            SettingsWindow::maker(std::move(makers), [this] { ++terminations; }));
    }
    ~SettingsWindowRig() {
        if (controller->view()) {
            window().hide();
        }
    }

    SettingsModel& model() { return *settings.model; }
    SettingsWindow& window() { return dynamic_cast<SettingsWindow&>(*controller->view()); }
    /// Runs what the model's changes left for the main queue, then Qt's posted events.
    void settle() {
        settings.scheduler.runUntilIdle();
        QCoreApplication::processEvents();
    }

    fixtures::SettingsModelRig settings;
    std::shared_ptr<platform::InMemoryUserDefaults> frameDefaults;
    std::shared_ptr<SettingsWindowController> controller;
    int terminations = 0;
};

} // namespace kestrova::ui
