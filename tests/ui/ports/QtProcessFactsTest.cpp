/*
 * Reads one folder in three states, without an Info.plist, with a usable one and with one whose
 * identifier is not a string, and expects a different result each time.
 */
#include "ui/ports/QtProcessFacts.hpp"

#include "support/platform/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(QtProcessFacts, TheBundleIsTheProgramsFolderWithItsInfoFile) {
    TemporaryFolder folder;
    EXPECT_EQ(QtProcessFacts::bundleIn(folder.path()), BundleFacts{}) << "no info file: outside a bundle";

    folder.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><string>org.example.K</string>"
                               "<key>CFBundleVersion</key><string>7</string></dict></plist>");
    // The file has no key for the second field, which stays empty without failing the read.
    EXPECT_EQ(QtProcessFacts::bundleIn(folder.path()),
              (BundleFacts{"org.example.K", "", "7", folder.path().string()}));

    folder.write("Info.plist", "<plist><dict><key>CFBundleIdentifier</key><true/></dict></plist>");
    EXPECT_EQ(QtProcessFacts::bundleIn(folder.path()), std::nullopt);
}

} // namespace
} // namespace kestrova::ui
