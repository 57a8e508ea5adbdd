/*
 * Checks the facts that the Linux side reports about its system: language tags, the kernel
 * version, another application's preferences and a few names. The parsers take plain text and are
 * tested through tables, while the preference lookup reads a plist written into a temporary
 * folder.
 */
#include "platform/system/SystemFacts.hpp"

#include "support/platform/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace kestrova::platform {
namespace {

TEST(LinuxSystemFacts, ReadsLanguageTagsFromLocaleLists) {
    // A list is split at its colons, and each entry loses what follows a dot or an at sign:
    // "fr_CH:de:en_GB@euro" gives fr-CH, de and en-GB. C, POSIX and empty entries name no language
    // and are dropped.
    const struct {
        std::string locales;
        std::vector<std::string> languages;
    } cases[] = {
        {"de_DE.UTF-8", {"de-DE"}},
        {"fr_CH:de:en_GB@euro", {"fr-CH", "de", "en-GB"}},
        {"C", {}},
        {"POSIX:pt_BR", {"pt-BR"}},
        {"", {}},
        {"::", {}},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(LinuxSystemFacts::languagesFromLocales(example.locales), example.languages)
            << example.locales;
    }
}

TEST(LinuxSystemFacts, ReadsTheLeadingNumbersOfAReleaseText) {
    // Missing parts count as 0, so "5.15" reads as 5, 15, 0. A text without a leading number gives
    // three zeros.
    const struct {
        std::string release;
        OperatingSystemVersion version;
    } cases[] = {
        {"6.1.0-18-amd64", {6, 1, 0}}, {"5.15", {5, 15, 0}}, {"6.8.12+deb12", {6, 8, 12}},
        {"rolling", {0, 0, 0}},        {"", {0, 0, 0}},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(LinuxSystemFacts::versionFromRelease(example.release), example.version) << example.release;
    }
}

TEST(LinuxSystemFacts, ReadsAnotherApplicationsPreferenceFromItsFile) {
    TemporaryFolder folder;
    folder.write("com.apple.mail.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                 "<key>AppleLanguages</key><array><string>de</string></array></dict></plist>");
    const LinuxSystemFacts facts(folder.path());

    EXPECT_EQ(facts.applicationPreference("com.apple.mail", "AppleLanguages"),
              PropertyList(PropertyList::Array{"de"}));
    EXPECT_EQ(facts.applicationPreference("com.apple.mail", "Other"), std::nullopt);
    EXPECT_EQ(facts.applicationPreference("com.example.none", "AppleLanguages"), std::nullopt);
    EXPECT_EQ(facts.applicationPreference("../com.apple.mail", "AppleLanguages"), std::nullopt);
    // Without a preference folder there is nothing to look in, so the answer is nullopt.
    EXPECT_EQ(LinuxSystemFacts(std::nullopt).applicationPreference("com.apple.mail", "AppleLanguages"),
              std::nullopt);
}

TEST(LinuxSystemFacts, KnowsItsNameAndOnlyTheKernelBuildString) {
    const LinuxSystemFacts facts(std::nullopt);
    EXPECT_EQ(facts.operatingSystemName(), "Linux");
    // The text depends on the machine running the test, so only its presence can be checked.
    EXPECT_TRUE(facts.kernelString("kern.osversion").has_value());
    EXPECT_EQ(facts.kernelString("kern.hostname"), std::nullopt);
    EXPECT_FALSE(facts.preferredLanguages().empty());
}

} // namespace
} // namespace kestrova::platform
