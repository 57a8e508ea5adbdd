#include "ui/simulatedmail/MailKeyPress.hpp"

#include "support/LayoutFixtures.hpp"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

constexpr platform::EventFlags shift = 0x20000;
constexpr platform::EventFlags control = 0x40000;
constexpr platform::EventFlags option = 0x80000;
constexpr platform::EventFlags command = 0x100000;

TEST(MailKeyPress, FindsTheKeyOfTheLayoutAndMapsModifiersAsOnTheDesignedForPlatform) {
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
        {Qt::Key_Down, {}, us, 125, 0},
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

} // namespace
} // namespace kestrova::ui
