/*
 * Drives a KeyPanel that holds one search field through simulated keys, closes and window
 * activations, and checks who hears what. The KeyPanel tests build a PickerPanel, directly or
 * inside WindowOpenedJustBefore; its hooks append short strings to `heard`, so comparing that
 * vector checks both what was delivered and in which order. The activation tests put plain windows
 * around the panel and wait on the event loop to see who ends up with the keyboard. The last two
 * tests turn to placement: a session positions the panel on a second screen, and ScreenCoordinates
 * is checked against rectangles worked out by hand.
 */
#include "ui/panels/KeyPanel.hpp"

#include "app/panels/KeyPanelSession.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeScreens.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

/// A picker-like panel: a key panel whose glass holds one search field, with every hook
/// recording what it heard. The field takes no command unless a test says so.
struct PickerPanel {
    std::shared_ptr<KeyPanel> panel = std::make_shared<KeyPanel>(560);
    // The content widget is the field's Qt parent and deletes it, so this raw pointer is valid as
    // long as `panel` lives. It has to be declared after `panel`, because its initializer uses it.
    FieldLineEdit* field = new FieldLineEdit(panel->background().contentWidget());
    std::vector<std::string> heard;
    // Read again at each command, so a test can change it on a panel that is already showing.
    bool fieldTakesCommands = false;

    PickerPanel() {
        auto* layout = new QVBoxLayout(panel->background().contentWidget());
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(field);
        layout->addStretch();
        field->setPlaceholderText("Search");
        panel->setField(field);
        // The hooks capture `this`, so a PickerPanel has to stay where it was built: a copy or a
        // move would leave them writing to the old object. Returning true claims the key, which
        // keeps it out of the field's text.
        panel->routing.onControlKey = [this](const std::string& character) {
            heard.push_back("control " + character);
            return true;
        };
        // Returning false records the key without claiming it.
        panel->routing.onCommandKey = [this](const KeyEvent& event) {
            heard.push_back("command " + event.charactersIgnoringModifiers);
            return false;
        };
        panel->setOnCancel([this] { heard.push_back("cancel"); });
        // The command is recorded as its enum number, so expected strings depend on the order of
        // FieldCommand. The return value tells the panel whether the field dealt with the command:
        // false on Escape lets the cancel hook run next.
        field->onCommand = [this](FieldCommand command) {
            heard.push_back("field " + std::to_string(static_cast<int>(command)));
            return fieldTakesCommands;
        };
        panel->orderFrontAndMakeKey();
        panel->focusField();
        uitest::showWindow(*panel);
    }
};

TEST(KeyPanel, TypedTextReachesTheFieldAndControlAloneReachesItsHook) {
    PickerPanel picker;
    QTest::keyClicks(picker.field, "inbox");
    EXPECT_EQ(picker.field->text(), "inbox");

    uitest::pressControl(*picker.field, Qt::Key_N);
    EXPECT_EQ(picker.field->text(), "inbox") << "the hook took Control-N";
    // With Shift held as well, the chord must not reach the hook: `heard` still has the single
    // entry from the plain Control-N.
    uitest::pressControl(*picker.field, Qt::Key_N, Qt::ShiftModifier);
    EXPECT_EQ(picker.heard, (std::vector<std::string>{"control n"}));
    uitest::saveScreenshot(*picker.panel, "KeyPanel");
}

TEST(KeyPanel, EscapeThatTheFieldLeavesAloneCancelsAndDoesNothingElse) {
    PickerPanel picker;
    QTest::keyClicks(picker.field, "arch");
    QTest::keyClick(picker.field, Qt::Key_Escape);
    // The 7 is FieldCommand::cancel as an int. The field is asked first and declines, and then the
    // panel cancels; the typed text stays, so Escape does not clear the field on its way.
    EXPECT_EQ(picker.heard, (std::vector<std::string>{"field 7", "cancel"}));
    EXPECT_EQ(picker.field->text(), "arch");

    picker.heard.clear();
    picker.fieldTakesCommands = true;
    QTest::keyClick(picker.field, Qt::Key_Escape);
    EXPECT_EQ(picker.heard, (std::vector<std::string>{"field 7"}))
        << "a picker that takes Escape keeps the panel";
}

TEST(KeyPanel, AClosedPanelTellsItsOwnerOnceItIsHidden) {
    PickerPanel picker;
    // The callback looks at isVisible() while it runs, so "hidden" shows that the owner is told
    // after the panel has gone, not before. The vector must hold nothing else, so a plain close is
    // not also reported as a cancel.
    picker.panel->setOnHidden(
        [&picker] { picker.heard.push_back(picker.panel->isVisible() ? "shown" : "hidden"); });
    // What the toolkit does with a popup the compositor dismissed: a close, with no deactivation.
    picker.panel->close();
    EXPECT_EQ(picker.heard, (std::vector<std::string>{"hidden"}));
}

TEST(KeyPanel, GivesTheKeyboardBackToTheWindowWhoseActivationArrivedAfterItOpened) {
    QWidget before;
    uitest::showWindow(before);
    // Waiting here makes `before` the active window when the panel opens. It is then the wrong
    // answer the test guards against: a panel that remembered just that window would hand the
    // keyboard to it instead of to `opened`.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&before));
    // A window opens just before the panel, its activation still on the way when the panel opens.
    QWidget opened;
    opened.show();
    opened.activateWindow();
    PickerPanel picker;
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker.panel.get()));

    picker.panel->orderOut(true);
    // Activation comes through the event loop, so the result is polled for. The message tells a
    // return to the earlier window apart from no return at all.
    EXPECT_TRUE(QTest::qWaitFor([&opened] { return QApplication::activeWindow() == &opened; }))
        << (QApplication::activeWindow() == &before ? "back to the window active when it opened" : "");
}

/// A window shown and asked to be activated just before the panel is brought forward with the
/// keyboard, as Mail opens a reply right before the chord typed after its key. The panel has the
/// keyboard already, so that the window's activation, asked for first, arrives after the panel's,
/// as an X window manager may deliver it.
struct WindowOpenedJustBefore {
    QWidget before;
    QWidget opened;
    // Held by pointer so that the panel is built in the constructor body, after `before` has
    // become active, and not during member initialization.
    std::unique_ptr<PickerPanel> picker;
    // Latched: once `opened` has had the focus this stays true, even after the panel takes the
    // keyboard back.
    bool openedGotKeyboard = false;

    WindowOpenedJustBefore() {
        uitest::showWindow(before);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&before));
        picker = std::make_unique<PickerPanel>();
        EXPECT_TRUE(QTest::qWaitForWindowActive(picker->panel.get()));
        // Set after the panel is active, so focus changes during the set-up leave no "resign" in
        // `heard`.
        picker->panel->onResignKey = [this] { picker->heard.push_back("resign"); };
        // `opened` is the context object, so the connection ends with it. Its windowHandle() is
        // null until the widget has a native window, which is why it is read at each signal and
        // not captured once.
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &opened,
                         [this](const QWindow* focus) {
                             openedGotKeyboard = openedGotKeyboard || focus == opened.windowHandle();
                         });
        opened.show();
        opened.activateWindow();
        picker->panel->orderFrontAndMakeKey();
    }
};

TEST(KeyPanel, KeepsTheKeyboardWhenTheActivationOfAWindowOpenedJustBeforeArrivesAfterItsOwn) {
    WindowOpenedJustBefore late;
    // Both conditions are needed. The panel may already be key before the late activation arrives,
    // so isKey() alone could pass too early; openedGotKeyboard alone could stop the wait while
    // `opened` still has the keyboard.
    ASSERT_TRUE(QTest::qWaitFor([&late] { return late.openedGotKeyboard && late.picker->panel->isKey(); }));
    EXPECT_EQ(late.picker->heard, std::vector<std::string>{}) << "the late activation ended the panel";

    // The tolerance covers the window opened just before, not windows in general: activating
    // `before` afterwards has to resign the panel, and exactly once.
    late.before.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&late.before));
    EXPECT_EQ(late.picker->heard, (std::vector<std::string>{"resign"})) << "another window still ends it";
}

TEST(KeyPanel, GivesTheKeyboardBackToAWindowOpenedJustBeforeWhoseActivationArrivesOnlyAfterItCloses) {
    WindowOpenedJustBefore late;
    // Closes the panel without waiting first, so the activation of `opened` is expected after the
    // panel is gone.
    late.picker->panel->orderOut(true);
    ASSERT_TRUE(QTest::qWaitFor([&late] { return late.openedGotKeyboard; }));
    // Handles what is still queued after `opened` got the focus, so that a late request for
    // `before` would take effect here and fail the check below.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &late.opened)
        << (QApplication::activeWindow() == &late.before ? "the window active before came over it" : "");
}

TEST(KeyPanel, CommandShortcutsEditTheFieldBeforeTheOwnerHearsThem) {
    PickerPanel picker;
    QTest::keyClicks(picker.field, "hello");
    uitest::pressCommand(*picker.field, Qt::Key_A);
    EXPECT_EQ(picker.field->selectedText(), "hello");
    uitest::pressCommand(*picker.field, Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello");
    // Command-A and Command-C were used up by the field and left no entry. Command-K edits
    // nothing, so it goes on to the owner's hook.
    uitest::pressCommand(*picker.field, Qt::Key_K);
    EXPECT_EQ(picker.heard, (std::vector<std::string>{"command k"}));
    EXPECT_EQ(picker.field->text(), "hello");
}

TEST(KeyPanel, FieldKeysBecomeFieldCommands) {
    PickerPanel picker;
    // With commands declined, Escape would add "cancel" after its field entry and the single-entry
    // comparison below would fail.
    picker.fieldTakesCommands = true;
    // Qt reports Shift-Tab as Key_Backtab, and the keypad's Enter as Key_Enter with the keypad
    // modifier; the latter has to give the same command as Return.
    static const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        FieldCommand command;
    } cases[] = {
        {Qt::Key_Up, {}, FieldCommand::up},
        {Qt::Key_Down, {}, FieldCommand::down},
        {Qt::Key_Tab, {}, FieldCommand::tab},
        {Qt::Key_Backtab, Qt::ShiftModifier, FieldCommand::backTab},
        {Qt::Key_PageUp, {}, FieldCommand::pageUp},
        {Qt::Key_PageDown, {}, FieldCommand::pageDown},
        {Qt::Key_Return, {}, FieldCommand::newline},
        {Qt::Key_Enter, Qt::KeypadModifier, FieldCommand::newline},
        {Qt::Key_Escape, {}, FieldCommand::cancel},
    };
    for (const auto& c : cases) {
        // One panel serves all the cases, so what the previous key left has to go first.
        picker.heard.clear();
        QTest::keyClick(picker.field, c.key, c.modifiers);
        EXPECT_EQ(picker.heard,
                  (std::vector<std::string>{"field " + std::to_string(static_cast<int>(c.command))}))
            << c.key;
    }
    EXPECT_TRUE(picker.field->hasFocus()) << "Tab stays in the field";
}

TEST(KeyPanel, IsPlacedAtTheConvertedFrameOnTheScreenUnderMailsWindow) {
    PickerPanel picker;
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // The primary screen as Qt has it, and a second one to its right.
    auto screens = std::make_shared<fixtures::FakeScreens>();
    // The fake primary screen copies the real one's size, because the expected frames below are
    // flipped with the real screen's height.
    screens->all = {fixtures::screenAt(0, 0, primary.width(), primary.height()),
                    fixtures::screenAt(primary.width(), 0, 1024, 768)};
    auto scheduler = std::make_shared<sim::SimScheduler>();
    auto session = KeyPanelSession::make(
        picker.panel, {std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler),
                       std::make_shared<fixtures::FakeActivation>(), screens});
    // Lies wholly on the second screen: it spans 100 to 900 of that screen's 1024 points across
    // and 100 to 600 of its 768 upwards.
    const platform::AXRect mailWindow{{primary.width() + 100.0, 100}, {800, 500}};
    ASSERT_TRUE(session->begin(42, mailWindow, [](std::optional<Pick>) {}));

    session->position(560, 300, 400);
    // Centred on Mail's window: x = mid x − 280, top = mid y + 200, 300 tall.
    const platform::AXRect expected{{primary.width() + 220.0, 250}, {560, 300}};
    EXPECT_EQ(picker.panel->geometry(), ScreenCoordinates(primary).toQt(expected));
    // Spelled out without ScreenCoordinates, so a mistake in the conversion cannot cancel itself
    // out. Mail's middle is at x = width + 500 and y = 350, so the left edge is width + 220 and
    // the top is 550 up from the bottom, which Qt counts as height − 550 down.
    EXPECT_EQ(picker.panel->geometry(), QRect(primary.width() + 220, primary.height() - 550, 560, 300));
    session->finish(std::nullopt, false);
    EXPECT_FALSE(picker.panel->isVisible());
}

TEST(ScreenCoordinates, FlipsAtThePrimaryScreensBottom) {
    // The flip is y = primary height − (frame y + frame height): 900 − (200 + 50) = 650. The
    // second frame lies above and to the left of the primary screen, so both Qt coordinates are
    // negative: 900 − (900 + 300) = −300. In the third, halves round up: 10.5 becomes 11 and 900 −
    // 70.5 = 829.5 becomes 830.
    static const struct {
        QRect primary;
        platform::AXRect frame;
        QRect qt;
    } cases[] = {
        {QRect(0, 0, 1440, 900), {{100, 200}, {300, 50}}, QRect(100, 650, 300, 50)},
        {QRect(0, 0, 1440, 900), {{-500, 900}, {400, 300}}, QRect(-500, -300, 400, 300)},
        {QRect(0, 0, 1440, 900), {{10.5, 20.5}, {300, 50}}, QRect(11, 830, 300, 50)},
        {QRect(0, 0, 800, 600), {{0, 0}, {800, 600}}, QRect(0, 0, 800, 600)},
    };
    for (const auto& c : cases) {
        const ScreenCoordinates coordinates(c.primary);
        EXPECT_EQ(coordinates.toQt(c.frame), c.qt);
        // The round trip starts from the whole-numbered Qt rectangle. Starting from the frame
        // would not work for the third case, whose fractions are lost in rounding.
        EXPECT_EQ(coordinates.toQt(coordinates.fromQt(c.qt)), c.qt);
    }
}

} // namespace
} // namespace kestrova::ui
