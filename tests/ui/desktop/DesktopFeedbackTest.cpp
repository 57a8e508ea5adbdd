/*
 * Drives the running program with keystrokes and choices from the Simulation menu, and checks the
 * windows it lays over Mail: toasts and key legends, which share the SlotWindow type, the help
 * overlay and the VoiceOver tip. A window is looked up by its type with shown(), which gives null
 * while there is none, so waiting for a result or for null is how the tests see one come and go.
 * Windows appear and fade in their own time, hence the polling up to `windowPatience`. Where a
 * test claims that a key ran nothing, it lets running commands finish, notes the log and the
 * selection, types, waits again and compares.
 */
#include "engine/keyboard/KeyboardAccessibility.hpp"
#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/feedback/KeyCapView.hpp"
#include "ui/feedback/SlotWindow.hpp"
#include "ui/feedback/VoiceOverTipWindow.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/help/HelpWindow.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

using DesktopFeedback = uitest::DesktopProgramRig;

/// The texts of the labels and key caps the feedback window shows, in the order they were made.
std::vector<std::string> texts(const SlotWindow& window) {
    std::vector<std::string> found;
    for (const QWidget* widget : window.content()->findChildren<QWidget*>()) {
        // Widgets directly inside a key cap are passed over, since the cap is reported as a whole
        // below; a label within it would otherwise list the same text twice.
        if (dynamic_cast<const feedback::KeyCapView*>(widget->parentWidget()) != nullptr) {
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            found.push_back(label->text().toStdString());
        } else if (const auto* cap = dynamic_cast<const feedback::KeyCapView*>(widget)) {
            // The prefix tells a key cap from a label with the same text: the cap for z becomes
            // "cap:z".
            found.push_back("cap:" + cap->text().toStdString());
        }
    }
    return found;
}

/// Whether the feedback window shows `text` as its first label now.
bool showsFirst(const std::string& text) {
    // This is polled while the window may still be missing, without content or without texts. The
    // checks run in that order, so front() is never called on an empty list.
    const SlotWindow* window = DesktopFeedback::shown<SlotWindow>();
    return window != nullptr && window->content() != nullptr && !texts(*window).empty() &&
           texts(*window).front() == text;
}

/// Mail's viewer window in Qt's coordinates, as Kestrova reads it from Mail.
QRect mailWindow(DesktopProgram& program) {
    // The frame is copied out within this one expression, so nothing points into Mail's state
    // afterwards.
    const sim::MailFrame frame =
        program.simulated().mail.model().state().window(sim::MailScenario::viewer)->shownFrame();
    // Mail's frame is in doubles; toRect() rounds it to the whole pixels that window geometry
    // uses.
    return QRectF(frame.x, frame.y, frame.width, frame.height).toRect();
}

TEST_F(DesktopFeedback, AnArchiveShowsItsToastOverMailsWindowUntilItExpires) {
    showAndWaitUntilReady();
    type(Qt::Key_E);
    ASSERT_TRUE(QTest::qWaitFor([] { return showsFirst("Archived"); }, uitest::windowPatience));
    SlotWindow& toast = *shown<SlotWindow>();
    uitest::saveScreenshot(toast, "toast");
    EXPECT_EQ(texts(toast), (std::vector<std::string>{"Archived", "cap:z", "to undo"}));
    const QRect mail = mailWindow(program);
    // One pixel of play, because the centre of a QRect is a whole number and a width can be odd or
    // even.
    EXPECT_NEAR(toast.geometry().center().x(), mail.center().x(), 1);
    // QRect::bottom() is the last row inside, one less than the edge, hence the + 1 on both sides.
    // For a Mail window at y 100 with height 600, bottom() is 699 and the edge 700, so the toast's
    // edge has to be at 652, 48 above it.
    EXPECT_EQ(toast.geometry().bottom() + 1, mail.bottom() + 1 - 48);
    EXPECT_TRUE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(QTest::qWaitFor([] { return shown<SlotWindow>() == nullptr; }, uitest::windowPatience))
        << "the toast fades out after its time";
}

// A screen read once, before its size or scale changed, would put the toast and the help far from
// Mail's window, over the bar at the top or off the screen.
TEST_F(DesktopFeedback, AfterTheScreenChangesTheToastAndTheHelpArePlacedOnItAnew) {
    showAndWaitUntilReady();
    QScreen& screen = *QGuiApplication::primaryScreen();
    // The simulated screens are replaced first and the signal comes after, so whatever reads them
    // on the signal finds the new ones. Qt's own screen keeps its size; the signal is emitted by
    // hand with the geometry it already has.
    program.simulated().workspace.setScreens({{0, 0, 1440, 1800}});
    Q_EMIT screen.geometryChanged(screen.geometry());

    type(Qt::Key_E);
    ASSERT_TRUE(QTest::qWaitFor([] { return showsFirst("Archived"); }, uitest::windowPatience));
    // The geometry is copied at once because the toast goes away by itself, while the checks below
    // still need its place.
    const QRect toast = shown<SlotWindow>()->geometry();
    EXPECT_EQ(toast.bottom() + 1, mailWindow(program).bottom() + 1 - 48);
    EXPECT_TRUE(screen.availableGeometry().contains(toast)) << toast.y();

    // The archive has to be finished before the help key is typed, so that the two do not overlap.
    waitUntilNoCommandRuns();
    type(Qt::Key_Question, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return shown<HelpWindow>() != nullptr; }, uitest::windowPatience));
    const QRect help = shown<HelpWindow>()->geometry();
    EXPECT_TRUE(screen.availableGeometry().contains(help)) << help.y();
    type(Qt::Key_Question, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return shown<HelpWindow>() == nullptr; }, uitest::windowPatience));
}

TEST_F(DesktopFeedback, APrefixKeyShowsItsLegendWithTheCountdownUntilTheSecondKey) {
    showAndWaitUntilReady();
    type(Qt::Key_G);
    ASSERT_TRUE(QTest::qWaitFor([] { return showsFirst("cap:g"); }, uitest::windowPatience));
    SlotWindow& legend = *shown<SlotWindow>();
    uitest::saveScreenshot(legend, "legend");
    const std::vector<std::string> shownTexts = texts(legend);
    // Stops the test on a shorter list, since the range below reaches four entries from the start.
    // The legend may list more keys after them.
    ASSERT_GE(shownTexts.size(), 4U);
    EXPECT_EQ(std::vector(shownTexts.begin(), shownTexts.begin() + 4),
              (std::vector<std::string>{"cap:g", "→", "cap:i", "All Inboxes"}));
    EXPECT_TRUE(legend.bar().isVisible()) << "the countdown bar runs";

    // Going to a mailbox shows no toast: the legend goes and nothing takes its place.
    type(Qt::Key_I);
    EXPECT_TRUE(QTest::qWaitFor([] { return shown<SlotWindow>() == nullptr; }, uitest::windowPatience));
    // The window being gone is not enough: the feedback object must hold no legend either.
    EXPECT_FALSE(program.delegate().feedback()->legend());
}

TEST_F(DesktopFeedback, VoiceOverTurnedOnInTheSimulationMenuShowsTheTipAndOffHidesIt) {
    program.window().show();
    // The menu entry is a toggle: this choice turns VoiceOver on, and the same choice further down
    // turns it off.
    ASSERT_TRUE(chooseInSimulationMenu(QStringLiteral("VoiceOver")));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return shown<VoiceOverTipWindow>() != nullptr; }, uitest::windowPatience));
    uitest::saveScreenshot(*shown<VoiceOverTipWindow>(), "voiceover-tip");
    QStringList labels;
    for (const QLabel* label : shown<VoiceOverTipWindow>()->findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.contains("VoiceOver is on")) << labels.join(" | ").toStdString();

    ASSERT_TRUE(chooseInSimulationMenu(QStringLiteral("VoiceOver")));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return shown<VoiceOverTipWindow>() == nullptr; }, uitest::windowPatience));
}

TEST_F(DesktopFeedback, ReduceMotionInTheSimulationMenuShowsTheLegendWithoutItsCountdown) {
    // Chosen before the program is made ready and before g is typed, so the setting already holds
    // when the legend is first built.
    ASSERT_TRUE(chooseInSimulationMenu(QStringLiteral("Reduce Motion")));
    showAndWaitUntilReady();
    type(Qt::Key_G);
    ASSERT_TRUE(QTest::qWaitFor([] { return showsFirst("cap:g"); }, uitest::windowPatience));
    // The bar still exists as a widget but stays hidden, so the legend has to be on screen first,
    // as the wait above makes sure. Otherwise there would be no window to ask.
    EXPECT_FALSE(shown<SlotWindow>()->bar().isVisible());
}

TEST_F(DesktopFeedback, SlowKeysInTheSimulationMenuGiveTheKeyboardItsDelay) {
    EXPECT_EQ(KeyboardAccessibility::readSlowKeysMilliseconds(program.simulated().hid), std::nullopt);
    ASSERT_TRUE(chooseInSimulationMenu(QStringLiteral("Slow Keys")));
    // Read directly after the choice, with no wait, so the delay has to be in place by the time
    // the choice returns. With Slow Keys off there is no value at all, rather than 0.
    EXPECT_EQ(KeyboardAccessibility::readSlowKeysMilliseconds(program.simulated().hid), 500);
    ASSERT_TRUE(chooseInSimulationMenu(QStringLiteral("Slow Keys")));
    EXPECT_EQ(KeyboardAccessibility::readSlowKeysMilliseconds(program.simulated().hid), std::nullopt);
}

TEST_F(DesktopFeedback, TheHelpKeyOpensTheOverlayOverMailAndTheNextKeyClosesIt) {
    showAndWaitUntilReady();
    // The size the simulated Mail takes on the usual 1440 × 900 screen; the test's screen is
    // smaller, and the help keeps to it.
    program.window().resize(1400, 900);
    type(Qt::Key_Question, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return shown<HelpWindow>() != nullptr; }, uitest::windowPatience));
    HelpWindow& overlay = *shown<HelpWindow>();
    uitest::saveScreenshot(overlay, "help");
    QStringList labels;
    for (const QLabel* label : overlay.card()->findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_TRUE(labels.contains("Keyboard shortcuts"));
    // The test's screen is smaller than the usual one: the sheet may be cut to it.
    EXPECT_TRUE(labels.contains(QString::fromUtf8(
        overlay.scrollArea() == nullptr ? HelpWindowView::hint.data() : HelpWindowView::scrollHint.data())));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(overlay.geometry()));
    // There is a scroll area only when the sheet had to be cut to the screen; a null one means
    // that it fits whole.
    EXPECT_TRUE(overlay.scrollArea() == nullptr ||
                overlay.scrollArea()->horizontalScrollBar()->maximum() == 0)
        << "every column shows whole side by side, scrolling downward only";
    EXPECT_TRUE(program.engine().isTapInstalled());
    // `&` intersects the rectangles: the help is centred on the part of Mail's window that is on
    // the screen. A window from x 0 with width 1400, on a screen 800 wide, has its own centre at
    // 699, but that of its visible part is 399.
    EXPECT_NEAR(overlay.geometry().center().x(), (mailWindow(program) & screen).center().x(), 1);

    type(Qt::Key_Question, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return shown<HelpWindow>() == nullptr; }, uitest::windowPatience));
    // Nothing opens it again behind the key that closed it, once the engine is done with the key.
    waitUntilNoCommandRuns();
    // Runs the events still queued, so that a reopening already posted would happen before the
    // check and not after it.
    QApplication::processEvents();
    EXPECT_EQ(shown<HelpWindow>(), nullptr);
}

// On a small screen the sheet is cut to it: the card says more is there, and the scroll keys typed
// into Mail reach it, running nothing, while any other key closes it.
TEST_F(DesktopFeedback, OnASmallScreenTheHelpShowsThereIsMoreAndItsScrollKeysScrollIt) {
    showAndWaitUntilReady();
    QScreen& screen = *QGuiApplication::primaryScreen();
    program.simulated().workspace.setScreens({{0, 0, 1024, 768}});
    Q_EMIT screen.geometryChanged(screen.geometry());
    program.window().resize(1000, 720);
    type(Qt::Key_Question, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return shown<HelpWindow>() != nullptr; }, uitest::windowPatience));
    // The command that opened the help has to be done before the log is copied below, or its own
    // line could arrive later and look like the work of a scroll key.
    waitUntilNoCommandRuns();
    HelpWindow& overlay = *shown<HelpWindow>();
    ASSERT_NE(overlay.scrollArea(), nullptr) << "the sheet is taller than the screen";
    // Gone with the card, should a key close the overlay.
    const QPointer<QScrollBar> down = overlay.scrollArea()->verticalScrollBar();
    ASSERT_GT(down->maximum(), 0);
    EXPECT_EQ(overlay.hintLabel()->text().toStdString(), HelpWindowView::scrollHint);
    ASSERT_NE(overlay.moreBelow(), nullptr);
    EXPECT_TRUE(overlay.moreBelow()->isVisible());
    EXPECT_FALSE(overlay.moreAbove()->isVisible());
    uitest::saveScreenshot(overlay, "help-small-top");
    const std::string log = program.log().contents();
    const std::vector<std::string> selected = selection();

    // Types `key` and tells whether the bar moved as `moved` asks, comparing its value before and
    // after. The wait also ends when the bar is gone, and its result is dropped because the last
    // line works it out again. A closed overlay thus gives false instead of a read through a null
    // pointer.
    const auto scrolledBy = [&](Qt::Key key, auto moved) {
        const int before = down ? down->value() : 0;
        type(key);
        static_cast<void>(
            QTest::qWaitFor([&] { return !down || moved(before, down->value()); }, uitest::windowPatience));
        return down && moved(before, down->value());
    };
    const auto further = [](int before, int after) { return after > before; };
    const auto back = [](int before, int after) { return after < before; };
    // Fatal, unlike the next few checks, because the line after it reads a widget of the overlay,
    // which has to be still open.
    ASSERT_TRUE(scrolledBy(Qt::Key_Down, further)) << "down scrolls and keeps the overlay";
    EXPECT_TRUE(overlay.moreAbove()->isVisible());
    EXPECT_TRUE(scrolledBy(Qt::Key_Up, back));
    EXPECT_TRUE(scrolledBy(Qt::Key_Space, further));
    EXPECT_TRUE(scrolledBy(Qt::Key_PageUp, back));
    // The three checks before this one do not stop the test, so the bar is checked here before the
    // loop reads through it.
    ASSERT_TRUE(down) << "the scroll keys closed the overlay";
    // The loop ends at the bottom, so each press inside it must still move the bar. The limit of
    // 20 pages keeps the loop finite, and the check after it fails if the end was not reached by
    // then.
    for (int page = 0; page < 20 && down->value() < down->maximum(); ++page) {
        ASSERT_TRUE(scrolledBy(Qt::Key_PageDown, further));
    }
    EXPECT_EQ(down->value(), down->maximum());
    EXPECT_FALSE(overlay.moreBelow()->isVisible()) << "nothing more below the last row";
    uitest::saveScreenshot(overlay, "help-small-end");
    // Compares addresses: it has to be the same overlay that was opened at the start, not merely
    // some help window.
    EXPECT_EQ(shown<HelpWindow>(), &overlay);
    waitUntilNoCommandRuns();
    EXPECT_EQ(program.log().contents(), log) << "the scroll keys run no Command";
    EXPECT_EQ(selection(), selected);

    // With no help open, j moves the selection down the list. Here it has to close the help and
    // leave both the log and the selection as they were.
    type(Qt::Key_J);
    EXPECT_TRUE(QTest::qWaitFor([] { return shown<HelpWindow>() == nullptr; }, uitest::windowPatience));
    waitUntilNoCommandRuns();
    EXPECT_EQ(program.log().contents(), log);
    EXPECT_EQ(selection(), selected);
}

// The help swallows the plain key that closes it, as it reaches Mail's window from the window system.
TEST_F(DesktopFeedback, ThePlainKeyThatClosesTheHelpRunsNothing) {
    showAndWaitUntilReady();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"e", Qt::Key_E, {}},
                {"j", Qt::Key_J, {}},
                {"#", Qt::Key_NumberSign, Qt::ShiftModifier},
                {"z", Qt::Key_Z, {}}};
    // Each round ends with the help closed, which the next one needs: the help key typed while it
    // is open would close it.
    for (const auto& closing : keys) {
        SCOPED_TRACE(closing.name);
        type(Qt::Key_Question, Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return shown<HelpWindow>() != nullptr; }, uitest::windowPatience));
        waitUntilNoCommandRuns();
        // Copies taken with the help open and no command running. e archives and z undoes when the
        // help is not there, so a key let through would show in the log, the messages or the
        // selection.
        const std::string log = program.log().contents();
        const std::vector<sim::MailMessage> messages = program.simulated().mail.model().state().messages;
        const std::vector<std::string> selected = selection();

        type(closing.key, closing.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([] { return shown<HelpWindow>() == nullptr; }, uitest::windowPatience));
        waitUntilNoCommandRuns();
        // The key also has to be out of the queue before anything is compared; while it still
        // waited there, the comparisons would hold just because it had not arrived.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !program.simulated().keys.keysWaiting(); },
                                    uitest::windowPatience));
        EXPECT_EQ(program.log().contents(), log);
        EXPECT_EQ(program.simulated().mail.model().state().messages, messages);
        EXPECT_EQ(selection(), selected);
    }
}

} // namespace
} // namespace kestrova::ui
