/*
 * Checks that a pane decodes from its raw value and that the window title carries the pane's
 * title, except for the first pane.
 */
#include "app/settings/SettingsPaneID.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(SettingsPanes, DecodeTheirRawValuesAndRefuseUnknownOnes) {
    EXPECT_EQ(fromRawValue<SettingsPaneID>("quickFiles"), SettingsPaneID::quickFiles);
    // This is the shown title of quickFiles, not its raw value, so decoding gives nullopt.
    EXPECT_EQ(fromRawValue<SettingsPaneID>("Quick Filing"), std::nullopt);
    EXPECT_EQ(title(SettingsPaneID::quickFiles), "Quick Filing");
    EXPECT_EQ(symbolName(SettingsPaneID::diagnostics), "stethoscope");
    EXPECT_EQ(color(SettingsPaneID::behavior), SettingsPaneColor::indigo);
}

TEST(SettingsPanes, TitleTheWindowWithTheProgramsName) {
    EXPECT_EQ(windowTitle(SettingsPaneID::diagnostics), "Kestrova Settings — Diagnostics");
    EXPECT_EQ(windowTitle(SettingsPaneID::kestrova), "Kestrova Settings")
        << "the first pane is the program's";
}

} // namespace
} // namespace kestrova
