#include "app/delegate/AppStandIns.hpp"

#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/AppDelegateRig.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace kestrova {
namespace {

using fixtures::AppDelegateRig;

/// The rig's delegate over the stand-ins instead of its recording members.
AppDelegate& launchOnStandIns(AppDelegateRig& rig, std::ostream& errors) {
    AppDelegate::Factory factory = AppStandIns::factory(rig.application, rig.scheduler, rig.scheduler,
                                                        rig.schedule, rig.process.bundle, errors);
    const AppDelegate::Factory real = rig.factory();
    // These four stay the rig's own, so its events and log entries still reflect what the delegate
    // does.
    factory.settings = real.settings;
    factory.permission = real.permission;
    factory.log = real.log;
    factory.engine = real.engine;
    rig.delegate = AppDelegate::make({rig.application, *rig.runningApplications, rig.notifications,
                                      rig.activation, rig.scheduler.mainQueue(), rig.process},
                                     factory);
    rig.delegate->applicationDidFinishLaunching();
    return *rig.delegate;
}

TEST(AppStandIns, TheProgramRunsOnThemAndLogsItsSessionAndCommands) {
    AppDelegateRig rig;
    std::ostringstream errors;
    AppDelegate& delegate = launchOnStandIns(rig, errors);
    EXPECT_EQ(rig.events.liveTapCount(), 1U);

    int answers = 0;
    // The scheduler is not run before the checks below, so the answer has to come from inside
    // present() itself.
    delegate.pickers()->present(PickerKind::palette(), 1, std::nullopt, [&](std::optional<Pick> pick) {
        EXPECT_FALSE(pick);
        ++answers;
    });
    EXPECT_EQ(answers, 1) << "every picker answers nothing at once";
    EXPECT_FALSE(delegate.pickers()->isPresented());

    rig.carryOut(Command::archive);
    const std::vector<CommandLogEntry> entries = rig.logEntries();
    // The first command writes the armed session line ahead of its own, hence two entries for one
    // command.
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].kestrova, LogToken<VersionKind>::make("1.0"));
    EXPECT_EQ(entries[0].keymap, BaseKeymap::gmail);
    EXPECT_EQ(entries[1].command, Command::archive);

    delegate.applicationWillTerminate();
    EXPECT_EQ(rig.events.liveTapCount(), 0U);
    EXPECT_EQ(errors.str(), "");
}

TEST(AppStandIns, TheSettingsWindowSaysItIsNotAvailableWhenAskedToShow) {
    AppDelegateRig rig;
    std::ostringstream errors;
    AppDelegate& delegate = launchOnStandIns(rig, errors);
    EXPECT_FALSE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(errors.str(), "The Settings window is not available in this build.\n");
}

} // namespace
} // namespace kestrova
