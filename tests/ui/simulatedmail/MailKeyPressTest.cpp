#include "ui/simulatedmail/MailKeyPress.hpp"

#include "platform/events/EventFlag.hpp"
#include "support/core/keys/LayoutFixtures.hpp"
#include "ui/panels/KeyEventTranslation.hpp"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(MailKeyPress, FindsTheKeyOfTheLayoutAndMapsModifiersAsOnTheDesignedForPlatform) {
    using platform::EventFlag::command;
    using platform::EventFlag::control;
    using platform::EventFlag::option;
    using platform::EventFlag::secondaryFunction;
    using platform::EventFlag::shift;
    const LayoutScan us = fixtures::usScan();
    const LayoutScan french = fixtures::frenchScan();
    static const struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        const LayoutScan& layout;
        std::optional<std::uint16_t> keyCode;
        platform::EventFlags flags;
    } cases[] = {
        {Qt::Key_J, {}, us, 38, 0},
        {Qt::Key_E, {}, us, 14, 0},
        {Qt::Key_A, {}, french, 12, 0},
        {Qt::Key_Z, Qt::ControlModifier, us, 6, command},
        {Qt::Key_K, Qt::MetaModifier | Qt::AltModifier, us, 40, control | option},
        {Qt::Key_NumberSign, Qt::ShiftModifier, us, 20, shift},
        {Qt::Key_Down, {}, us, 125, secondaryFunction},
        {Qt::Key_Escape, {}, french, 53, 0},
        {Qt::Key_Return, {}, us, 36, 0},
        {Qt::Key_Shift, Qt::ShiftModifier, us, std::nullopt, 0},
        {Qt::Key_VolumeUp, {}, us, std::nullopt, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.qtKey);
        const auto key = MailKeyPress::key(testCase.qtKey, testCase.modifiers, false, testCase.layout);
        ASSERT_EQ(key.has_value(), testCase.keyCode.has_value());
        if (key) {
            EXPECT_EQ(key->keyCode, *testCase.keyCode);
            EXPECT_EQ(key->flags, testCase.flags);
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
                const auto mail = MailKeyPress::key(qtKey, held, false, layout);
                ASSERT_TRUE(mail.has_value());
                const QKeyEvent press(QEvent::KeyPress, qtKey, held);
                const KeyEvent panel = keyEventFrom(press, layout);
                EXPECT_EQ(panel.keyCode, mail->keyCode);
                EXPECT_EQ(panel.flags, keyEventFlags(mail->flags));
            }
        }
    }
}

} // namespace
} // namespace kestrova::ui
