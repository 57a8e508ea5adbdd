/*
 * Checks how the GTK animation switch is read from the text of a settings.ini and how the path of
 * that file is chosen. The text cases cover the group the key must stand in, spaces and line ends,
 * and a repeated key, where the later line wins.
 */
#include "platform/system/DesktopAnimations.hpp"

#include <gtest/gtest.h>

namespace kestrova::platform {
namespace {

TEST(DesktopAnimations, ReadsGtksSwitchInItsSettingsGroupOnly) {
    const struct {
        std::string_view text;
        bool off;
    } cases[] = {
        {"", false},
        {"[Settings]\ngtk-enable-animations=false\n", true},
        {"[Settings]\r\n  gtk-enable-animations = 0  \r\n", true},
        {"[Settings]\ngtk-enable-animations=true\n", false},
        // GTK reads only "false" and "0" as off.
        {"[Settings]\ngtk-enable-animations=False\n", false},
        {"[Settings]\n#gtk-enable-animations=false\n", false},
        {"gtk-enable-animations=false\n[Settings]\n", false},
        {"[Settings]\n[Other]\ngtk-enable-animations=false", false},
        {"[Settings]\ngtk-enable-animations=false\ngtk-enable-animations=true\n", false},
        {"[Settings]\ngtk-enable-animations-extra=false\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopAnimations::turnedOffIn(c.text), c.off) << c.text;
    }
}

TEST(DesktopAnimations, FindsTheSettingsFileInTheConfigurationFolder) {
    EXPECT_EQ(DesktopAnimations::settingsFile("/config", "/home/ada"), "/config/gtk-3.0/settings.ini");
    // A configuration folder that is not absolute is passed over for .config in the home folder.
    // When neither folder is usable, the answer is nullopt and not a path relative to the working
    // directory.
    EXPECT_EQ(DesktopAnimations::settingsFile("relative", "/home/ada"),
              "/home/ada/.config/gtk-3.0/settings.ini");
    EXPECT_EQ(DesktopAnimations::settingsFile(std::nullopt, "relative"), std::nullopt);
}

} // namespace
} // namespace kestrova::platform
