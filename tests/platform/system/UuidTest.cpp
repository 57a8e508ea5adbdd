/*
 * Draws a hundred UUIDs and checks that each has the version 4 form, with a 4 leading the third
 * group and 8, 9, A or B the fourth, and that none repeats.
 */
#include "platform/system/Uuid.hpp"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace kestrova::platform {
namespace {

TEST(Uuid, IsAVersionFourUuidInUpperCaseAndNeverRepeats) {
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int round = 0; round < 100; ++round) {
        const std::optional<std::string> uuid = newUuid();
        ASSERT_TRUE(uuid);
        EXPECT_TRUE(std::regex_match(*uuid, form)) << *uuid;
        EXPECT_TRUE(seen.insert(*uuid).second) << *uuid;
    }
}

} // namespace
} // namespace kestrova::platform
