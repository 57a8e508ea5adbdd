/*
 * Checks the two onboarding windows, the greeting and the one asking for Accessibility access, by
 * their visible texts and buttons and by what clicks and keys report. The greeting calls a plain
 * callback. The Accessibility window follows an `AccessibilitySheetModel` and reports each pressed
 * button as an `Action`: a test sets the model, reads the window again, and compares the actions
 * recorded so far. The free helpers search the widget tree anew on each call, so they hold no
 * widgets across a model change.
 */
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/onboarding/AccessibilityView.hpp"
#include "ui/onboarding/WelcomeView.hpp"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using Model = AccessibilitySheetModel;
using Status = Model::Status;
using Action = Model::Action;

// Leaves out widgets hidden for the current state, so a text of another status does not count as
// shown.
std::vector<QString> texts(const QWidget& window) {
    std::vector<QString> result;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && !label->text().isEmpty()) {
            result.push_back(label->text());
        }
    }
    return result;
}

// Needs the label's whole text. The expected strings hold characters such as ’ and …, hence the
// conversion from UTF-8.
bool has(const QWidget& window, const char* text) {
    const std::vector<QString> shown = texts(window);
    return std::ranges::find(shown, QString::fromUtf8(text)) != shown.end();
}

// The order is that of the widget tree, and the tests compare it as a list, so creating the
// buttons in another order fails them.
std::vector<QString> buttons(const QWidget& window) {
    std::vector<QString> result;
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&window)) {
            result.push_back(button->text());
        }
    }
    return result;
}

/// Clicks the visible button titled `title`; false when there is none.
bool click(const QWidget& window, const char* title) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&window) && button->text() == QString::fromUtf8(title)) {
            QTest::mouseClick(button, Qt::LeftButton);
            // Stops at the first match. The click may change the window's buttons, so the
            // remaining pointers in the list must not be touched after it.
            return true;
        }
    }
    return false;
}

/// Every wrapping label shows its whole text: its height is what its width needs.
void expectNothingCutOff(const QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue;
        }
        // Hidden labels are skipped because a layout gives them no room, so their height says
        // nothing.
        if (label->isVisibleTo(&window) && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
        // Checked for hidden labels too, so a text that appears in a later state is covered as
        // well.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
}

TEST(WelcomeView, GreetsAndContinuesByButtonOrReturn) {
    int continued = 0;
    WelcomeView view([&] { ++continued; });
    uitest::showWindow(view);
    EXPECT_EQ(view.width(), 440);
    EXPECT_TRUE(has(view, "Welcome to Kestrova"));
    EXPECT_TRUE(has(view, "Apple Mail, supercharged."));
    EXPECT_TRUE(has(view,
                    "Get through your inbox faster. Archive, reply, snooze and file with a single key, jump "
                    "to any mailbox, and run any command with ⌘K, right inside Mail."));
    EXPECT_EQ(buttons(view), std::vector<QString>{"Continue"});
    expectNothingCutOff(view);
    uitest::saveScreenshot(view, "Welcome");

    EXPECT_TRUE(click(view, "Continue"));
    // Sent to the window, not to the button, so Return has to work wherever the focus is. With the
    // click before it, that makes two calls.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(continued, 2);
}

/// What the window says while access is not granted.
const char* const explanation =
    "To see the keys you press in Mail, Kestrova needs Accessibility access. Open "
    "System Settings, then switch Kestrova on.";

// Keeps a shown Accessibility window with its model and the actions it reported. The view comes
// last, so it is destroyed before the list its callback writes to. That callback holds `this`, so
// a rig must stay where it was made. Pressing a button only records here; the model changes when a
// test sets it.
struct AccessibilityRig {
    std::shared_ptr<Model> model;
    std::vector<Model::Action> pressed;
    std::unique_ptr<AccessibilityView> view;

    explicit AccessibilityRig(Status status, const char* doneTitle = "Next")
        : model(std::make_shared<Model>(status, false, doneTitle)) {
        view = std::make_unique<AccessibilityView>(
            model, [this](Model::Action action) { pressed.push_back(action); });
        uitest::showWindow(*view);
    }
    /// The status icon shown now, by its name.
    const QWidget* icon(const char* name) const {
        // Null both when no widget has this object name and when it is hidden, which lets a test
        // check that an icon has gone.
        const auto* found = view->findChild<QWidget*>(name);
        return found != nullptr && found->isVisibleTo(view.get()) ? found : nullptr;
    }
};

TEST(AccessibilityView, ShowsEachStatusWithItsTitleIconTextAndButtons) {
    // `off` and `waiting` share title and buttons and differ in icon and status line; `on` changes
    // them all and leaves a single button.
    const struct {
        Status status;
        const char* title;
        const char* icon;
        const char* text;
        std::vector<QString> buttons;
        const char* screenshot;
    } cases[] = {
        {Status::off,
         "Kestrova needs Accessibility",
         "offIcon",
         "Accessibility is off.",
         {"Not Now", "Open Accessibility Settings"},
         "AccessibilityOff"},
        {Status::waiting,
         "Kestrova needs Accessibility",
         "spinner",
         "Waiting for you to switch Kestrova on…",
         {"Not Now", "Open Accessibility Settings"},
         "AccessibilityWaiting"},
        {Status::on,
         "Kestrova is connected",
         "onIcon",
         "Accessibility is on. Kestrova is ready.",
         {"Next"},
         "AccessibilityOn"},
    };
    for (const auto& test : cases) {
        // A new window for each status, so this covers how it is first built; the next test covers
        // switching.
        AccessibilityRig rig(test.status);
        EXPECT_EQ(rig.view->width(), 460);
        EXPECT_TRUE(has(*rig.view, test.title)) << test.text;
        EXPECT_NE(rig.icon(test.icon), nullptr) << test.text;
        EXPECT_TRUE(has(*rig.view, test.text));
        // The explanation has to be there exactly while access is missing: true for `off` and
        // `waiting`, false for `on`.
        EXPECT_EQ(has(*rig.view, explanation), test.status != Status::on) << test.text;
        EXPECT_TRUE(has(*rig.view,
                        "Kestrova acts only while Mail is in front. Keystrokes are not stored and not "
                        "sent anywhere."));
        EXPECT_EQ(buttons(*rig.view), test.buttons) << test.text;
        expectNothingCutOff(*rig.view);
        uitest::saveScreenshot(*rig.view, test.screenshot);
    }
}

TEST(AccessibilityView, FollowsTheModelAndGrowsDownwardForTheStuckHint) {
    AccessibilityRig rig(Status::waiting);
    // Taken before the hint appears. An unchanged top with a greater height means that the added
    // text pushed only the bottom edge down.
    const QRect before = rig.view->geometry();
    rig.model->setStuck(true);
    EXPECT_TRUE(has(*rig.view,
                    "Switched Kestrova on and still waiting? An entry from another copy of Kestrova may "
                    "be in the way. Reset it, then switch Kestrova on again."));
    EXPECT_EQ(buttons(*rig.view),
              (std::vector<QString>{"Reset Kestrova’s Entry", "Not Now", "Open Accessibility Settings"}));
    EXPECT_EQ(rig.view->geometry().top(), before.top());
    EXPECT_GT(rig.view->height(), before.height());
    expectNothingCutOff(*rig.view);
    uitest::saveScreenshot(*rig.view, "AccessibilityStuck");
    // Recorded as `resetEntry` but without effect on the model, so the hint stays until the test
    // clears it below.
    EXPECT_TRUE(click(*rig.view, "Reset Kestrova’s Entry"));

    rig.model->setStuck(false);
    rig.model->setStatus(Status::on);
    // Compared with the waiting window before the hint, so clearing the hint alone would not be
    // enough.
    EXPECT_LT(rig.view->height(), before.height()) << "without the steps to give access";
    EXPECT_TRUE(has(*rig.view, "Kestrova is connected"));
    EXPECT_FALSE(has(*rig.view, explanation));
    EXPECT_EQ(rig.icon("spinner"), nullptr);
    EXPECT_EQ(buttons(*rig.view), std::vector<QString>{"Next"});
    EXPECT_TRUE(click(*rig.view, "Next"));
    // Two clicks, two actions: the model changes in between must not report anything themselves.
    EXPECT_EQ(rig.pressed, (std::vector{Action::resetEntry, Action::done}));
}

TEST(AccessibilityView, ReturnAndEscapePressTheDefaultAndCancelButtons) {
    // The other title for the last button, to show that the window takes it from the model.
    AccessibilityRig rig(Status::off, "Done");
    QTest::keyClick(rig.view.get(), Qt::Key_Escape);
    QTest::keyClick(rig.view.get(), Qt::Key_Return);
    EXPECT_EQ(rig.pressed, (std::vector{Action::notNow, Action::openSettings}));
    rig.model->setStatus(Status::on);
    // With access on there is no "Not Now" to cancel with, so Escape adds nothing, and Return now
    // means `done` instead of `openSettings`.
    QTest::keyClick(rig.view.get(), Qt::Key_Escape);
    QTest::keyClick(rig.view.get(), Qt::Key_Return);
    EXPECT_EQ(rig.pressed, (std::vector{Action::notNow, Action::openSettings, Action::done}));
    EXPECT_EQ(buttons(*rig.view), std::vector<QString>{"Done"});
}

TEST(AccessibilityView, AButtonThatChangesTheModelIsNotDestroyedUnderItsClick) {
    AccessibilityRig rig(Status::off);
    // Replaces the rig's recording view by one whose callback changes the model. The status
    // switches while the button's click signal is still running, so the window must not delete
    // that button before the handler returns.
    rig.view = std::make_unique<AccessibilityView>(rig.model, [&](Model::Action action) {
        if (action == Action::openSettings) {
            rig.model->setStatus(Status::waiting);
        }
    });
    uitest::showWindow(*rig.view);
    EXPECT_TRUE(click(*rig.view, "Open Accessibility Settings"));
    EXPECT_TRUE(has(*rig.view, "Waiting for you to switch Kestrova on…"));
}

} // namespace
} // namespace kestrova::ui
