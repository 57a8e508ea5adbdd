/*
 * Checks that a property list value answers only to readers that suit its kind, and that equality
 * respects kinds too. Readers for scalars return an empty optional on a mismatch, while those for
 * text and containers return a null pointer. The one conversion seen here is from an integer to a
 * floating-point number.
 */
#include "core/support/PropertyList.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kestrova {
namespace {

TEST(PropertyList, ReadersAreStrictAboutKinds) {
    const PropertyList flag(true);
    EXPECT_EQ(flag.boolean(), true);
    EXPECT_EQ(flag.integer(), std::nullopt); // a boolean is never a number
    EXPECT_EQ(flag.number(), std::nullopt);

    const PropertyList whole(std::int64_t{7});
    EXPECT_EQ(whole.integer(), 7);
    EXPECT_EQ(whole.number(), 7.0);
    EXPECT_EQ(whole.boolean(), std::nullopt);

    // Conversion does not run the other way: 2.5 is refused as an integer, not cut to 2.
    const PropertyList real(2.5);
    EXPECT_EQ(real.integer(), std::nullopt);
    EXPECT_EQ(real.number(), 2.5);

    const PropertyList text("gmail");
    // The next line dereferences the pointer, so a null has to end the test here.
    ASSERT_NE(text.string(), nullptr);
    EXPECT_EQ(*text.string(), "gmail");
    EXPECT_EQ(text.array(), nullptr);
    EXPECT_EQ(text.dictionary(), nullptr);
    // Looking up a key in something that is no dictionary gives null, just like a missing key.
    EXPECT_EQ(text.find("key"), nullptr);
}

TEST(PropertyList, FiniteNumberRejectsNaNAndInfinity) {
    EXPECT_EQ(PropertyList(std::numeric_limits<double>::quiet_NaN()).finiteNumber(), std::nullopt);
    EXPECT_EQ(PropertyList(std::numeric_limits<double>::infinity()).finiteNumber(), std::nullopt);
    EXPECT_EQ(PropertyList(-1.5).finiteNumber(), -1.5);
}

TEST(PropertyList, NestedValuesCompareAndLookUp) {
    const PropertyList record(PropertyList::Dictionary{
        {"key", "j"},
        {"at", PropertyList::Date{1.0e9}},
        {"list", PropertyList::Array{1, "two", false}},
    });
    ASSERT_NE(record.find("list"), nullptr);
    EXPECT_EQ(record.find("list")->array()->size(), 3U);
    EXPECT_EQ(record.find("at")->date(), PropertyList::Date{1.0e9});
    EXPECT_EQ(record.find("missing"), nullptr);
    EXPECT_EQ(record, PropertyList(*record.dictionary()));
    // Values of different kinds differ even where C++ would convert them and call them equal.
    EXPECT_NE(PropertyList(1), PropertyList(true));
    EXPECT_NE(PropertyList(1), PropertyList(1.0));
}

} // namespace
} // namespace kestrova
