/*
 * Checks how an installation keeps one identifier: a stored UUID is reused, and anything else
 * gives way to a fresh one. The fixture hands InstallID::current three callables that read, write
 * and generate, backed by a map and a counter, so a test can see both what ended up stored and
 * whether a new UUID was made. The last test exercises Uuid by itself.
 */
#include "core/updates/InstallID.hpp"

#include <gtest/gtest.h>
#include <map>

namespace kestrova {
namespace {

class InstallIDTest : public ::testing::Test {
protected:
    std::map<std::string, PropertyList> defaults;
    // Counts generator calls, which tells a reused identifier from a newly made one.
    int made = 0;

    std::string current() {
        return InstallID::current(
            [this](const std::string& key) -> std::optional<PropertyList> {
                const auto found = defaults.find(key);
                return found == defaults.end() ? std::nullopt : std::optional(found->second);
            },
            [this](const std::string& key, const std::string& value) { defaults[key] = value; },
            [this] {
                ++made;
                return *Uuid::parse("0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3");
            });
    }
};

TEST_F(InstallIDTest, AStoredIdentifierIsReturnedInLowerCaseAndLeftAsStored) {
    defaults["KestrovaInstallID"] = "ABCDEF01-2345-6789-ABCD-EF0123456789";
    EXPECT_EQ(current(), "abcdef01-2345-6789-abcd-ef0123456789");
    // Lower-casing applies to the returned text; the stored value must not be rewritten.
    EXPECT_EQ(defaults["KestrovaInstallID"], PropertyList("ABCDEF01-2345-6789-ABCD-EF0123456789"));
    EXPECT_EQ(made, 0);
}

TEST_F(InstallIDTest, AnythingButAStoredUuidIsReplacedAndWrittenBack) {
    // The dashes are required, braces are refused, and a single non-hex digit (the final g) is
    // enough to discard the value.
    const std::optional<PropertyList> stored[] = {
        std::nullopt,
        PropertyList(42),
        PropertyList("not a uuid"),
        PropertyList("abcdef0123456789abcdef0123456789"),
        PropertyList("{abcdef01-2345-6789-abcd-ef0123456789}"),
        PropertyList("abcdef01-2345-6789-abcd-ef012345678g"),
    };
    for (const std::optional<PropertyList>& value : stored) {
        defaults.clear();
        if (value) {
            defaults["KestrovaInstallID"] = *value;
        }
        EXPECT_EQ(current(), "0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3");
        EXPECT_EQ(defaults["KestrovaInstallID"], PropertyList("0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3"));
    }
    // One generator call for each of the six stored values.
    EXPECT_EQ(made, 6);
}

TEST(Uuid, RandomBytesMakeAVersionFourVariantOneUuid) {
    std::array<std::uint8_t, 16> bytes{};
    bytes.fill(0xFF);
    // Byte 6 gets the high nibble 4 and byte 8 the top bits 10, so 0xFF becomes 0x4F and 0xBF, and
    // 0x00 becomes 0x40 and 0x80.
    EXPECT_EQ(Uuid::random(bytes).text(), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    bytes.fill(0x00);
    EXPECT_EQ(Uuid::random(bytes).text(), "00000000-0000-4000-8000-000000000000");
}

} // namespace
} // namespace kestrova
