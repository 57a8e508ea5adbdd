/*
 * Feeds property lists as bytes to BundleInfo::read and compares the optional facts it returns
 * with a table. Most rows are built from dictionaries through the platform conversion, while the
 * malformed ones are plain strings. Absent keys still give facts, but a known key of the wrong
 * kind, or bytes that hold no dictionary, give nullopt.
 */
#include "app/ports/BundleInfo.hpp"

#include "platform/plist/PlistConversion.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

std::string xml(const PropertyList::Dictionary& info) {
    return platform::PlistConversion::xmlFromDictionary(info).value();
}

// A missing identifier becomes nullopt, while a missing version or build becomes an empty string.
// The path argument comes back in the facts as given. The last row is one byte longer than
// maxSize.
TEST(BundleInfo, ReadsTheIdentifierVersionBuildAndSupportAddressAndRefusesOtherKinds) {
    const struct {
        const char* name;
        std::string bytes;
        std::optional<BundleFacts> facts;
    } cases[] = {
        {"all three",
         xml({{"CFBundleIdentifier", "org.example.K"},
              {"CFBundleShortVersionString", "1.4"},
              {"CFBundleVersion", "212"},
              {"Other", 3}}),
         BundleFacts{"org.example.K", "1.4", "212", "/b/K.app"}},
        {"none of them", xml({}), BundleFacts{std::nullopt, "", "", "/b/K.app"}},
        {"a support address", xml({{"KestrovaSupportAddress", "help@example.org"}}),
         BundleFacts{std::nullopt, "", "", "/b/K.app", "help@example.org"}},
        {"a support address that is a number", xml({{"KestrovaSupportAddress", 1}}), std::nullopt},
        {"an identifier that is a number", xml({{"CFBundleIdentifier", 7}}), std::nullopt},
        {"a build that is a list", xml({{"CFBundleVersion", PropertyList::Array{"1"}}}), std::nullopt},
        {"a list, not a dictionary", "<plist><array><string>a</string></array></plist>", std::nullopt},
        {"no property list", "CFBundleIdentifier = x", std::nullopt},
        {"nothing", "", std::nullopt},
        {"too large", std::string(BundleInfo::maxSize + 1, ' '), std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(BundleInfo::read(testCase.bytes, "/b/K.app"), testCase.facts);
    }
}

} // namespace
} // namespace kestrova
