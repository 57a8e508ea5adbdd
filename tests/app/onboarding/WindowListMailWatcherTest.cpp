/*
 * Checks on a virtual clock how the watcher picks Mail's main window out of a window server list
 * and when it reports a changed snapshot. The first test gives mainWindowFrame hand-made lists and
 * needs no watcher. The later ones drive a MailWatcherRig: they change the fake workspace or
 * window list, let virtual time pass, and compare the snapshots gathered in the rig's reports. An
 * activation is reported at once and a window change on the next one-second tick, so the moment at
 * which a step runs decides which of the two paths it tests.
 */
#include "app/onboarding/WindowListMailWatcher.hpp"

#include "sim/events/FakeEventServices.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/workspace/FakeWorkspace.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using platform::AXRect;
using Dictionary = PropertyList::Dictionary;

// The second Mail of a later test runs as this number plus one, 42, so the other application must
// keep a different pid.
constexpr std::int32_t watchedMailPid = 41;
constexpr std::int32_t otherAppPid = 77;
/// The primary screen is 1080 high: a window server y of 50 with a height of 700 lies at 330.
const std::vector<platform::ScreenFrame> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 800}};

// Takes layer and bounds as property lists rather than numbers, so that a case can pass the wrong
// type, such as the layer "0" or the bounds "bounds".
PropertyList window(std::int32_t pid, PropertyList layer, PropertyList bounds) {
    return Dictionary{{"kCGWindowOwnerPID", std::int64_t{pid}},
                      {"kCGWindowLayer", std::move(layer)},
                      {"kCGWindowBounds", std::move(bounds)}};
}

PropertyList bounds(double x, double y, double width, double height) {
    return Dictionary{{"X", x}, {"Y", y}, {"Width", width}, {"Height", height}};
}

// An entry that passes the process and layer checks, so that only its size and position decide
// whether it is taken.
PropertyList mailWindowEntry(double x, double y, double width, double height) {
    return window(watchedMailPid, 0, bounds(x, y, width, height));
}

/// The frame of a window server rectangle on the 1080-high primary screen.
AXRect flipped(double x, double y, double width, double height) {
    // Worked out apart from the watcher. The coordinate flip case writes its 330 as a literal, so
    // that one result does not rest on this helper.
    return {{x, 1080 - y - height}, {width, height}};
}

// Candidates compete by area: 1200 by 800 is 960000 and beats 700 by 600, 420000, although it is
// listed later. 800 by 600 and 600 by 800 are both 480000 and the earlier entry stays, so a later
// window must be strictly larger to win.
TEST(WindowListMailWatcher, TakesMailsLargestLayerZeroWindowOfAtLeast300By200) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The entries with the wrong process or layer are 1500 by 900, larger than the good 400 by 300
    // one beside them, so a filter that let them through would change the result. Without a screen
    // there is no primary height to flip with, and even a good window gives no frame.
    const struct {
        const char* name;
        PropertyList::Array windows;
        std::vector<platform::ScreenFrame> screens;
        std::optional<AXRect> frame;
    } cases[] = {
        {"no window", {}, screens, std::nullopt},
        {"the coordinate flip",
         {mailWindowEntry(100, 50, 900, 700)},
         screens,
         AXRect{{100, 330}, {900, 700}}},
        {"too narrow", {mailWindowEntry(0, 0, 280, 400)}, screens, std::nullopt},
        {"too low", {mailWindowEntry(0, 0, 640, 150)}, screens, std::nullopt},
        {"exactly 300 by 200", {mailWindowEntry(0, 0, 300, 200)}, screens, flipped(0, 0, 300, 200)},
        {"the viewer over a compose window",
         {mailWindowEntry(10, 10, 700, 600), mailWindowEntry(20, 20, 1200, 800)},
         screens,
         flipped(20, 20, 1200, 800)},
        {"equal areas keep the first listed",
         {mailWindowEntry(10, 10, 800, 600), mailWindowEntry(30, 30, 600, 800)},
         screens,
         flipped(10, 10, 800, 600)},
        {"another process and another layer do not count",
         {window(otherAppPid, 0, bounds(0, 0, 1500, 900)),
          window(watchedMailPid, 101, bounds(0, 0, 1500, 900)), mailWindowEntry(5, 5, 400, 300)},
         screens,
         flipped(5, 5, 400, 300)},
        {"damaged entries are skipped",
         {window(watchedMailPid, "0", bounds(0, 0, 1500, 900)),
          window(watchedMailPid, 0, bounds(0, 0, nan, 900)), window(watchedMailPid, 0, "bounds"),
          PropertyList("window"), mailWindowEntry(5, 5, 400, 300)},
         screens,
         flipped(5, 5, 400, 300)},
        {"a layer given as a real counts",
         {window(watchedMailPid, 0.0, bounds(1, 2, 400, 300))},
         screens,
         flipped(1, 2, 400, 300)},
        {"no screen", {mailWindowEntry(100, 50, 900, 700)}, {}, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(WindowListMailWatcher::mainWindowFrame(test.windows, watchedMailPid, test.screens),
                  test.frame)
            << test.name;
    }
}

/// A watcher over a fake workspace and window list on the virtual clock, recording each report.
struct MailWatcherRig {
    // Members are built in this order, and both events and watcher are made from the scheduler, so
    // it has to stay first.
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    sim::FakeWorkspace workspace;
    sim::FakeEventServices events{*scheduler, scheduler->mainQueue()};
    std::shared_ptr<WindowListMailWatcher> watcher =
        WindowListMailWatcher::make({workspace, events, scheduler->mainQueue()});
    std::vector<MailSnapshot> reports;
    // Times in the tests count from here, so they do not depend on where the virtual clock begins.
    platform::AbsoluteTime start = scheduler->now();

    MailWatcherRig() {
        workspace.setScreens(screens);
        workspace.launch({otherAppPid, "org.example.Other", "", false});
        // Set before any test calls start, so that the report made within start is caught too. The
        // handler holds this rig's address, so a rig must stay where it was built.
        watcher->setOnChange([this](const MailSnapshot& snapshot) {
            EXPECT_EQ(watcher->snapshot(), snapshot) << "the snapshot is stored before the report";
            reports.push_back(snapshot);
        });
    }
    void launchMail() { workspace.launch({watchedMailPid, "com.apple.mail", "", false}); }
    void setMailWindows(PropertyList::Array windows) { events.setWindowList(std::move(windows)); }
    // Passes on the scheduler's own count, which the start-once test reads as the number of ticks.
    std::size_t runUntil(double seconds) { return scheduler->runUntil(start + seconds); }
};

// Also the snapshot while Mail runs behind another application: the window frame is left out then,
// which is why a window moving there makes no report.
const MailSnapshot background{false, std::nullopt};
const MailSnapshot frontWithoutWindow{true, std::nullopt};
MailSnapshot frontAt(double x, double y, double width, double height) {
    return {true, flipped(x, y, width, height)};
}

TEST(WindowListMailWatcher, ReportsEachChangeOnTheNextTickOrActivationAndNothingElse) {
    MailWatcherRig rig;
    // The rows share one rig, so each builds on the state left by those above it and their order
    // matters.
    const struct {
        double at;
        const char* what;
        std::function<void(MailWatcherRig&)> act;
        /// The reports made from this row's moment until the next row's.
        std::vector<MailSnapshot> reports;
    } rows[] = {
        {0.0, "start without Mail", [](MailWatcherRig& r) { r.watcher->start(); }, {}},
        {0.5, "Mail launches behind the other application", [](MailWatcherRig& r) { r.launchMail(); }, {}},
        {0.6,
         "Mail comes to the front without a window",
         [](MailWatcherRig& r) { r.workspace.activate(watchedMailPid); },
         {frontWithoutWindow}},
        {0.7,
         "a small window opens",
         [](MailWatcherRig& r) { r.setMailWindows({mailWindowEntry(0, 0, 280, 400)}); },
         {}},
        {1.2,
         "the viewer opens; the tick at 2 s reports it",
         [](MailWatcherRig& r) { r.setMailWindows({mailWindowEntry(100, 50, 900, 700)}); },
         {frontAt(100, 50, 900, 700)}},
        {2.5,
         "moved by one point",
         [](MailWatcherRig& r) { r.setMailWindows({mailWindowEntry(101, 50, 900, 700)}); },
         {frontAt(101, 50, 900, 700)}},
        {3.5,
         "the same frame again",
         [](MailWatcherRig& r) { r.setMailWindows({mailWindowEntry(101, 50, 900, 700)}); },
         {}},
        {4.5,
         "another application comes to the front at once",
         [](MailWatcherRig& r) { r.workspace.activate(otherAppPid); },
         {background}},
        {5.5,
         "Mail's window moves behind it",
         [](MailWatcherRig& r) { r.setMailWindows({mailWindowEntry(0, 0, 900, 700)}); },
         {}},
        {6.2,
         "Mail comes back",
         [](MailWatcherRig& r) { r.workspace.activate(watchedMailPid); },
         {frontAt(0, 0, 900, 700)}},
        {7.2,
         "the window list is gone",
         [](MailWatcherRig& r) { r.events.setWindowList(std::nullopt); },
         {frontWithoutWindow}},
        {8.5, "Mail quits", [](MailWatcherRig& r) { r.workspace.terminate(watchedMailPid); }, {background}},
    };
    for (std::size_t index = 0; index < std::size(rows); ++index) {
        const auto& row = rows[index];
        // For later rows the run below has already brought the clock here, so the action happens
        // exactly at the row's time.
        rig.runUntil(row.at);
        row.act(rig);
        // Stops at the next row's moment before that row acts, so a report counts for the row that
        // caused it. The last row gets 2 s, from 8.5 to 10.5, which takes in the ticks at 9 and 10
        // and would show a repeated report.
        rig.runUntil(index + 1 < std::size(rows) ? rows[index + 1].at : row.at + 2);
        EXPECT_EQ(rig.reports, row.reports) << row.what;
        rig.reports.clear();
    }
}

TEST(WindowListMailWatcher, ReportsAFrontmostMailAtStartAndStartsOnlyOnce) {
    MailWatcherRig rig;
    rig.launchMail();
    rig.workspace.activate(watchedMailPid);
    rig.setMailWindows({mailWindowEntry(100, 50, 900, 700)});
    rig.watcher->start();
    // No virtual time has passed yet, so this report cannot come from a tick.
    EXPECT_EQ(rig.reports, std::vector<MailSnapshot>{frontAt(100, 50, 900, 700)}) << "reported within start";
    rig.watcher->start();
    // A second timer from the second start would make this 20.
    EXPECT_EQ(rig.runUntil(10), 10U) << "one timer ticks once a second";
}

// Processes 41 and 42 both carry Mail's bundle identifier, and 42 is in front with a window. The
// watcher follows 41, launched first, which is not in front. That is no change from the state
// before start, so nothing is reported.
TEST(WindowListMailWatcher, TheFirstListedMailDecides) {
    MailWatcherRig rig;
    rig.launchMail();
    rig.workspace.launch({watchedMailPid + 1, "com.apple.mail", "", false});
    rig.workspace.activate(watchedMailPid + 1);
    rig.setMailWindows({window(watchedMailPid + 1, 0, bounds(0, 0, 900, 700))});
    rig.watcher->start();
    EXPECT_EQ(rig.reports, std::vector<MailSnapshot>{}) << "a second Mail in front is not the Mail watched";
}

TEST(WindowListMailWatcher, StopsLookingOnceReleased) {
    MailWatcherRig rig;
    rig.watcher->start();
    // Dropping the rig's reference must be enough to end the watch: the scheduler and the fakes
    // live on, but neither the activation nor the seconds that follow may bring a report.
    rig.watcher.reset();
    rig.launchMail();
    rig.workspace.activate(watchedMailPid);
    rig.runUntil(3);
    EXPECT_TRUE(rig.reports.empty());
}

} // namespace
} // namespace kestrova
