#include "ui/simulatedmail/MailKeyPress.hpp"

#include "platform/events/EventFlag.hpp"
#include "support/core/keys/LayoutFixtures.hpp"
#include "ui/panels/KeyEventTranslation.hpp"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(MailKeyPress, TakesThePhysicalKeyWhereTheEventHasOneElseFindsItOnTheLayout) {
    using platform::EventFlag::command;
    using platform::EventFlag::control;
    using platform::EventFlag::option;
    using platform::EventFlag::secondaryFunction;
    using platform::EventFlag::shift;
    constexpr quint32 noScanCode = 0;
    constexpr quint32 altGr = levelThreeModifierMask;
    const LayoutScan us = fixtures::usScan();
    const LayoutScan french = fixtures::frenchScan();
    LayoutScan isoUs = fixtures::usScan();
    isoUs.keyboard = KeyboardKind::iso;
    static const struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint32 nativeModifiers;
        const LayoutScan& layout;
        std::optional<std::uint16_t> keyCode;
        platform::EventFlags flags;
    } cases[] = {
        {Qt::Key_J, {}, noScanCode, 0, us, 38, 0},
        {Qt::Key_E, {}, noScanCode, 0, us, 14, 0},
        {Qt::Key_A, {}, noScanCode, 0, french, 12, 0},
        {Qt::Key_Z, Qt::ControlModifier, noScanCode, 0, us, 6, command},
        {Qt::Key_K, Qt::MetaModifier | Qt::AltModifier, noScanCode, 0, us, 40, control | option},
        {Qt::Key_NumberSign, Qt::ShiftModifier, noScanCode, 0, us, 20, shift},
        {Qt::Key_Down, {}, noScanCode, 0, us, 125, secondaryFunction},
        {Qt::Key_Escape, {}, noScanCode, 0, french, 53, 0},
        {Qt::Key_Return, {}, noScanCode, 0, us, 36, 0},
        {Qt::Key_Shift, Qt::ShiftModifier, noScanCode, 0, us, std::nullopt, 0},
        {Qt::Key_VolumeUp, {}, noScanCode, 0, us, std::nullopt, 0},
        // The key pressed, whatever the layout the window reads Qt's keys on: German's Z is US's Y.
        {Qt::Key_Z, {}, 21 + xkbKeyCodeOffset, 0, us, 16, 0},
        {Qt::Key_Slash, Qt::ShiftModifier, 8 + xkbKeyCodeOffset, 0, us, 26, shift},
        {Qt::Key_NumberSign, {}, 4 + xkbKeyCodeOffset, altGr, french, 20, option},
        {Qt::Key_Shift, Qt::ShiftModifier, 42 + xkbKeyCodeOffset, 0, us, std::nullopt, 0},
        // The key right of the left Shift, and the one left of 1, trade codes on ISO keyboards.
        {Qt::Key_Less, {}, 86 + xkbKeyCodeOffset, 0, us, 10, 0},
        {Qt::Key_Less, {}, 86 + xkbKeyCodeOffset, 0, isoUs, 50, 0},
        {Qt::Key_QuoteLeft, {}, 41 + xkbKeyCodeOffset, 0, isoUs, 10, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << std::hex << testCase.qtKey << " scan code " << std::dec
                                          << testCase.scanCode);
        const QKeyEvent press(QEvent::KeyPress, testCase.qtKey, testCase.modifiers, testCase.scanCode, 0,
                              testCase.nativeModifiers);
        const auto key = MailKeyPress::key(press, testCase.layout, 41);
        ASSERT_EQ(key.has_value(), testCase.keyCode.has_value());
        if (key) {
            EXPECT_EQ(key->keyCode, *testCase.keyCode);
            EXPECT_EQ(key->flags, testCase.flags);
            EXPECT_EQ(key->keyboardType, 41U);
        }
    }
}

/// Every key the panels route, and every key that types a character on the layout's plain layer,
/// as Qt names it.
std::vector<int> qtKeysOf(const LayoutScan& layout) {
    std::vector<int> keys{Qt::Key_Return,  Qt::Key_Enter,    Qt::Key_Escape,    Qt::Key_Tab,
                          Qt::Key_Backtab, Qt::Key_Space,    Qt::Key_Backspace, Qt::Key_Delete,
                          Qt::Key_Left,    Qt::Key_Right,    Qt::Key_Down,      Qt::Key_Up,
                          Qt::Key_PageUp,  Qt::Key_PageDown, Qt::Key_Home,      Qt::Key_End};
    for (std::uint16_t code = 0; code < LayoutScan::keyCount; ++code) {
        const QString typed = QString::fromStdString(layout.character(code, LayoutScan::Layer::plain));
        if (typed.size() == 1 && typed.front().isPrint() && typed.front() != ' ') {
            keys.push_back(typed.front().toUpper().unicode());
        }
    }
    return keys;
}

TEST(MailKeyPress, GivesTheKeyCodeAndFlagsThePanelsReadForEveryKeyOfTheUsGermanAndFrenchLayouts) {
    const struct {
        const char* name;
        LayoutScan layout;
    } layouts[] = {
        {"us", fixtures::usScan()}, {"de", fixtures::germanScan()}, {"fr", fixtures::frenchScan()}};
    const Qt::KeyboardModifiers modifiers[] = {
        Qt::NoModifier,   Qt::ShiftModifier, Qt::ControlModifier,
        Qt::MetaModifier, Qt::AltModifier,   Qt::ControlModifier | Qt::ShiftModifier,
    };
    for (const auto& [name, layout] : layouts) {
        SCOPED_TRACE(name);
        const std::vector<int> keys = qtKeysOf(layout);
        ASSERT_GT(keys.size(), 40U);
        for (const int qtKey : keys) {
            for (const Qt::KeyboardModifiers held : modifiers) {
                SCOPED_TRACE(::testing::Message()
                             << "key " << std::hex << qtKey << " modifiers " << held.toInt());
                const QKeyEvent press(QEvent::KeyPress, qtKey, held);
                const auto mail = MailKeyPress::key(press, layout, 40);
                ASSERT_TRUE(mail.has_value());
                const KeyEvent panel = keyEventFrom(press, layout);
                EXPECT_EQ(panel.keyCode, mail->keyCode);
                EXPECT_EQ(panel.flags, keyEventFlags(mail->flags));
            }
        }
    }
}

} // namespace
} // namespace kestrova::ui
