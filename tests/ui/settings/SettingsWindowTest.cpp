/*
 * Drives the Settings window through its controller, on a rig whose stores, scheduler and system
 * readings a test can set. A test shows a pane, changes the model, the sidebar or the fake system,
 * and then reads the window, the models and the controller. Work that waits for the event loop is
 * seen after settle(), and timed work after the simulated scheduler has been run forward. The last
 * test uses the program's own panes and compares whole layouts, so a pane that moves or resizes
 * anything fails it.
 */
#include "ui/settings/SettingsWindow.hpp"

#include "support/ui/FakeSettingsPane.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/settings/SettingsWindowRig.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace kestrova::ui {
namespace {

using Pane = SettingsPaneID;

TEST(SettingsWindowTest, FirstShowMakesACentredWindowOfTheDefaultSizeOnTheFirstPane) {
    SettingsWindowRig rig;
    rig.controller->show(std::nullopt);
    SettingsWindow& window = rig.window();

    EXPECT_EQ(window.objectName(), "KestrovaSettings");
    EXPECT_EQ(window.windowTitle(), "Kestrova Settings");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry().size(), QSize(760, 560));
    EXPECT_EQ(window.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_EQ(window.sidebar().currentRow(), 0);
    // Showing the window is enough to start the repeated permission reading; closing it stops the
    // reading again.
    EXPECT_TRUE(rig.controller->isRefreshingPermissions());
    EXPECT_NE(dynamic_cast<FakeSettingsPane*>(window.shownPane()), nullptr);
}

TEST(SettingsWindowTest, ANewWindowOpensWhereTheLastOneWasLeft) {
    // Made outside both rigs, because these defaults are what the two windows share.
    auto frames = std::make_shared<platform::InMemoryUserDefaults>();
    QRect left;
    {
        SettingsWindowRig rig({.frames = frames});
        rig.controller->show(std::nullopt);
        rig.window().setGeometry(QRect(40, 60, 700, 480));
        // Read back from the window instead of repeating the rectangle asked for, since the
        // platform may adjust a requested frame.
        left = rig.window().geometry();
    }
    // The first rig is destroyed by now, so the frame can reach this window only through `frames`.
    SettingsWindowRig relaunched({.frames = frames});
    relaunched.controller->show(std::nullopt);

    EXPECT_EQ(relaunched.window().geometry(), left);
}

TEST(SettingsWindowTest, ShowingAnotherPaneSwitchesRetitlesAndEndsTheRecording) {
    SettingsWindowRig rig;
    rig.controller->show(Pane::keymap);
    // Leaves a recording running on the keymap pane, so that the switch below has something to
    // end.
    rig.models().keymap->startRecording(KeymapRecording::Target::newKey(Command::archive));

    rig.controller->show(Pane::snippets);
    rig.settle();

    EXPECT_EQ(rig.models().settings->pane(), Pane::snippets);
    EXPECT_EQ(rig.window().windowTitle(), "Kestrova Settings — Snippets");
    EXPECT_EQ(rig.window().sidebar().currentRow(), rig.window().sidebar().row(Pane::snippets));
    EXPECT_FALSE(rig.models().keymap->recording());
    // Ending the recording in the model is not enough: the key monitor it used has to be gone as
    // well.
    EXPECT_EQ(rig.settings.keyMonitor.activeMonitors(), 0U);
}

TEST(SettingsWindowTest, ChoosingRowsOfTheSidebarShowsTheirPanesAndTheCardStandsForTheFirst) {
    SettingsWindowRig rig;
    rig.controller->show(Pane::behavior);
    SettingsSidebar& sidebar = rig.window().sidebar();

    sidebar.setCurrentRow(sidebar.row(Pane::diagnostics));
    rig.settle();
    EXPECT_EQ(rig.models().settings->pane(), Pane::diagnostics);
    EXPECT_EQ(rig.window().windowTitle(), "Kestrova Settings — Diagnostics");

    // Row 0 is the card, which stands for the first pane. That pane adds no name of its own to the
    // window title.
    sidebar.setCurrentRow(0);
    rig.settle();
    EXPECT_EQ(rig.models().settings->pane(), Pane::kestrova);
    EXPECT_EQ(rig.window().windowTitle(), "Kestrova Settings");
    EXPECT_EQ(sidebar.card().statusLine().text(), "On");
}

TEST(SettingsWindowTest, ResigningKeyEndsARecordingAndBecomingKeyRereadsTheSystem) {
    SettingsWindowRig rig;
    rig.controller->show(Pane::keymap);
    rig.models().keymap->startRecording(KeymapRecording::Target::newKey(Command::archive));

    // The key-window hooks are called directly, so the test does not depend on which window the
    // platform activates.
    rig.window().resignedKey();
    EXPECT_FALSE(rig.models().keymap->recording());

    // The fake system alone changes here. The model learns of it when becameKey() reads the system
    // again.
    rig.settings.fake.setTrusted(false);
    rig.window().becameKey();
    EXPECT_FALSE(rig.models().system->accessibilityTrusted());
}

TEST(SettingsWindowTest, ThePermissionRefreshRunsEveryTwoSecondsUntilTheWindowCloses) {
    SettingsWindowRig rig;
    rig.controller->show(std::nullopt);
    // Set after show(), so the model still holds the earlier status until the next timed reading.
    rig.settings.loginItem.current = LoginItem::Status::requiresApproval;

    // The simulated clock is taken to 1.9 seconds after showing, just short of the reading at 2,
    // and then to 2.1, just past it. The status must change between those two points.
    rig.settings.scheduler.runUntil(rig.settings.scheduler.now() + 1.9);
    EXPECT_EQ(rig.models().loginItem->loginItemStatus(), LoginItem::Status::notRegistered);
    rig.settings.scheduler.runUntil(rig.settings.scheduler.now() + 0.2);
    EXPECT_EQ(rig.models().loginItem->loginItemStatus(), LoginItem::Status::requiresApproval);

    rig.window().close();
    EXPECT_FALSE(rig.controller->isRefreshingPermissions());
    EXPECT_FALSE(rig.window().isVisible());
}

TEST(SettingsWindowTest, ClosingOnDiagnosticsStopsTheContextLineAndReopensTheSameWindowOnTheFirstPane) {
    SettingsWindowRig rig;
    rig.settings.reads->contextLabel = "message list";
    rig.controller->show(Pane::diagnostics);
    EXPECT_EQ(rig.models().system->contextLine(), "message list");
    SettingsWindow* first = &rig.window();

    rig.window().close();
    rig.settings.reads->contextLabel = "viewer";
    // Five simulated seconds give a context line that was still running ample time to pick up
    // "viewer". Keeping "message list" shows that closing stopped it.
    rig.settings.scheduler.runUntil(rig.settings.scheduler.now() + 5);
    EXPECT_EQ(rig.models().system->contextLine(), "message list");

    rig.controller->show(std::nullopt);
    rig.settle();
    // Comparing addresses proves that closing hid the window and kept it, so a pointer to it stays
    // good across a close and a reopen.
    EXPECT_EQ(&rig.window(), first);
    EXPECT_EQ(rig.models().settings->pane(), Pane::kestrova);
    EXPECT_EQ(rig.window().windowTitle(), "Kestrova Settings");
}

TEST(SettingsWindowTest, ShowingAMinimisedWindowBringsItBackWithTheKeyboard) {
    SettingsWindowRig rig;
    rig.controller->show(std::nullopt);
    rig.window().showMinimized();
    ASSERT_TRUE(rig.window().isMinimized());

    rig.controller->show(Pane::keymap);
    rig.settle();
    EXPECT_FALSE(rig.window().isMinimized());
    EXPECT_TRUE(rig.window().isVisible());
    // Activation comes from the window system some time after the request, so this waits for it
    // with Qt's default timeout instead of testing once.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&rig.window()));
}

TEST(SettingsWindowTest, TheContentNeverShrinksBelowItsMinimum) {
    SettingsWindowRig rig;
    rig.controller->show(std::nullopt);
    // Smaller than the minimum in both directions. Qt holds a resize to the minimum size, so 300
    // by 200 must end as at least 640 by 420.
    rig.window().resize(300, 200);

    EXPECT_EQ(rig.window().minimumSize(), QSize(640, 420));
    EXPECT_GE(rig.window().width(), 640);
    EXPECT_GE(rig.window().height(), 420);
}

TEST(SettingsWindowTest, APaneIsMadeOnceByItsMakerAndDrawnAfterEachChangeOfTheModel) {
    struct CountingPane final : SettingsPane {
        void refresh() override { ++refreshes; }
        int refreshes = 0;
    };
    // The maker below writes to these two locals by reference, so they are declared before the rig
    // and outlive it.
    int made = 0;
    CountingPane* pane = nullptr;
    SettingsWindowRig rig({.makers = [&](SettingsWindowRig&) {
        return PaneMakers{{Pane::updates, [&](SettingsPaneModels&) {
                               ++made;
                               pane = new CountingPane;
                               return pane;
                           }}};
    }});
    rig.controller->show(Pane::updates);
    // Taken as a baseline, so the test does not fix how many times a pane is drawn while it is
    // first shown.
    const int afterShow = pane->refreshes;

    rig.models().settings->setEnabled(false);
    rig.models().settings->setShowsMenuBarIcon(false);
    rig.settle();
    // Leaving the pane and coming back must reuse it: a second call of the maker would raise
    // `made` to 2 and replace `pane`.
    rig.controller->show(Pane::kestrova);
    rig.controller->show(Pane::updates);

    EXPECT_EQ(made, 1);
    // The two redraws are the total for the whole sequence, two settings changed in one turn of
    // the event loop and then the switch away and back.
    EXPECT_EQ(pane->refreshes, afterShow + 2);
    EXPECT_EQ(rig.window().shownPane(), pane);
}

/// What a person sees of the window's layout: the sidebar's width, and the pane's place, its
/// content's size and whether it scrolls.
struct WindowLayout {
    int sidebarWidth = 0;
    QRect pane;
    QSize content;
    bool scrolls = false;
    // Compares all four fields, so one EXPECT_EQ covers the whole layout.
    bool operator==(const WindowLayout&) const = default;
};

// GoogleTest prints both layouts with this when they differ, in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const WindowLayout& layout) {
    return out << "sidebar " << layout.sidebarWidth << ", pane " << layout.pane.x() << "," << layout.pane.y()
               << " " << layout.pane.width() << "x" << layout.pane.height() << ", content "
               << layout.content.width() << "x" << layout.content.height()
               << (layout.scrolls ? ", scrolls" : "");
}

// Measures the shown pane in the window's coordinates by mapping its top left corner there. The
// pane must contain a QScrollArea that has a widget, which is why the test using this asks for the
// program's panes.
WindowLayout layoutOf(SettingsWindow& window) {
    const SettingsPane* pane = window.shownPane();
    const auto* page = pane->findChild<QScrollArea*>();
    return {window.sidebar().width(), QRect(pane->mapTo(&window, QPoint()), pane->size()),
            page->widget()->size(), page->verticalScrollBar()->isVisible()};
}

TEST(SettingsWindowTest, TheFirstLayoutIsTheOneEveryLaterShowingHas) {
    SettingsWindowRig rig({.makers = SettingsWindowRig::programPanes});
    rig.controller->show(std::nullopt);
    rig.settle();
    const WindowLayout first = layoutOf(rig.window());
    EXPECT_EQ(first.sidebarWidth, SettingsSidebar::idealWidth);
    EXPECT_FALSE(first.scrolls);
    uitest::saveScreenshot(rig.window(), "first");

    SettingsSidebar& sidebar = rig.window().sidebar();
    // Goes back to row 0 after each pane, so a difference is reported under the pane that was
    // visited just before it.
    for (const Pane pane : allCases<Pane>()) {
        sidebar.setCurrentRow(sidebar.row(pane));
        rig.settle();
        sidebar.setCurrentRow(0);
        rig.settle();
        EXPECT_EQ(layoutOf(rig.window()), first) << "after " << title(pane);
    }
}

} // namespace
} // namespace kestrova::ui
