/*
 * Checks that a window frame comes back from its stored form in whole points, and that an entry
 * with any damaged field gives no frame at all instead of a partial one.
 */
#include "app/settings/SavedWindowFrame.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(SavedWindowFrameTest, AFrameReadsBackInWholePoints) {
    // Each value goes to the nearest whole number, also below zero: -120.4 becomes -120 and 300.6
    // becomes 301.
    const platform::AXRect frame{{-120.4, 300.6}, {760, 560}};
    EXPECT_EQ(SavedWindowFrame::read(SavedWindowFrame::stored(frame)),
              (platform::AXRect{{-120, 301}, {760, 560}}));
}

TEST(SavedWindowFrameTest, ADamagedEntryReadsAsNoFrame) {
    using D = PropertyList::Dictionary;
    const D whole{{"x", 10}, {"y", 20}, {"width", 700}, {"height", 500}};
    // Spoils one field of a good entry, so a rejection can come from that field alone.
    const auto with = [&](const std::string& key, PropertyList value) {
        D entry = whole;
        entry[key] = std::move(value);
        return PropertyList(entry);
    };
    const PropertyList cases[] = {
        PropertyList("10 20 700 500"),
        with("x", "10"),
        with("y", 20.5),
        with("width", 0),
        with("height", -500),
        with("width", 100'001),
        with("x", true),
        PropertyList(D{{"x", 10}, {"y", 20}, {"width", 700}}),
    };
    for (const PropertyList& value : cases) {
        EXPECT_EQ(SavedWindowFrame::read(value), std::nullopt);
    }
}

} // namespace
} // namespace kestrova
