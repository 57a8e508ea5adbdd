/*
 * Checks that a value and its stamp survive the trip to a property list and back, and that reading
 * refuses anything incomplete. A stored record is a dictionary with the value under "v", the time
 * under "at" and the id under "by".
 */
#include "core/stamps/SyncRecord.hpp"

#include "support/core/support/PropertyListPrinting.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kestrova {
namespace {

using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;

TEST(SyncRecord, StoresValueTimeAndMac) {
    const SyncRecord record{Array{"Work"}, {1000.5, "mac-a"}};
    // The stamp is stored flat beside the value, not as a nested dictionary.
    const Dictionary stored{{"v", Array{"Work"}}, {"at", 1000.5}, {"by", "mac-a"}};
    EXPECT_EQ(record.propertyList(), PropertyList(stored));
    EXPECT_EQ(SyncRecord::fromPropertyList(stored), record);
}

TEST(SyncRecord, ReadsOnlyWholeRecords) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        PropertyList stored;
        std::optional<SyncRecord> expected;
    };
    // All three keys must be present, with a finite number as the time and text as the id. The
    // integer 5 is read as 5.0, but true and "5" are not numbers here. The value may be of a
    // different kind, even an empty array, and an unknown key does no harm.
    const std::vector<Case> cases{
        {"integer time", Dictionary{{"v", "x"}, {"at", 5}, {"by", "M"}}, SyncRecord{"x", {5.0, "M"}}},
        {"other keys ignored, value not checked",
         Dictionary{{"v", Array{}}, {"at", 5.0}, {"by", "M"}, {"w", 1}}, SyncRecord{Array{}, {5.0, "M"}}},
        {"no value", Dictionary{{"at", 5.0}, {"by", "M"}}, std::nullopt},
        {"no time", Dictionary{{"v", "x"}, {"by", "M"}}, std::nullopt},
        {"boolean time", Dictionary{{"v", "x"}, {"at", true}, {"by", "M"}}, std::nullopt},
        {"text time", Dictionary{{"v", "x"}, {"at", "5"}, {"by", "M"}}, std::nullopt},
        {"infinite time", Dictionary{{"v", "x"}, {"at", infinity}, {"by", "M"}}, std::nullopt},
        {"no Mac", Dictionary{{"v", "x"}, {"at", 5.0}}, std::nullopt},
        {"numeric Mac", Dictionary{{"v", "x"}, {"at", 5.0}, {"by", 7}}, std::nullopt},
        {"not a dictionary", Array{"x", 5.0, "M"}, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(SyncRecord::fromPropertyList(test.stored), test.expected) << test.name;
    }
}

} // namespace
} // namespace kestrova
