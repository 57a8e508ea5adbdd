/*
 * Writes values with BinaryPropertyList, parses the bytes with libplist and compares the converted
 * result with the original. Because another library does the parsing, a mistake in the layout is
 * not hidden by a reader that makes the same one.
 */
#include "core/support/BinaryPropertyList.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/core/support/PropertyListPrinting.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;

std::optional<PropertyList> readBack(const PropertyList::Data& bytes) {
    plist_t raw = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()),
                   &raw);
    const platform::PlistConversion::Node node(raw);
    // raw stays null when libplist cannot parse the bytes. The answer is then nullopt, which
    // equals none of the values, so the comparison fails.
    return node ? platform::PlistConversion::fromNode(node.get()) : std::nullopt;
}

TEST(BinaryPropertyListReadBack, LibplistReadsEveryValueBackUnchanged) {
    // More than 255 objects, so that references to them no longer fit in one byte.
    Array many;
    for (int number = 0; number < 300; ++number) {
        many.emplace_back("item " + std::to_string(number));
    }
    // An integer takes 1, 2, 4 or 8 bytes, so 255 and 256, like 65535 and 65536, lie on two sides
    // of a change of width. A string of 15 characters is the shortest whose length no longer fits
    // in its marker byte.
    const std::vector<PropertyList> values{
        true,
        false,
        0,
        255,
        256,
        65535,
        65536,
        std::int64_t{1} << 32,
        std::numeric_limits<std::int64_t>::max(),
        -1,
        std::numeric_limits<std::int64_t>::min(),
        0.1,
        -2.5e300,
        PropertyList::Date{1'700'000'000.5},
        PropertyList::Date{0},
        "",
        "plain",
        "fifteen chars!!",
        std::string(70'000, 'x'),
        "Caf\u00e9 \u2014 \u65e5\u672c \U0001F600",
        "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
        PropertyList::Data{},
        PropertyList::Data(40, 0xAB),
        Array{},
        Dictionary{},
        Array{true, 1, 1.0, "1", Array{1, Array{"1"}}},
        Dictionary{{"v", Dictionary{{"bindings", Dictionary{{"archive", Array{"e", "y"}}}},
                                    {"chords", Dictionary{}}}},
                   {"at", 1000.0},
                   {"by", "v"},
                   {"\u00fcber", "at"}},
        many,
        Dictionary{{"many", many}, {"again", many}},
    };
    for (const PropertyList& value : values) {
        EXPECT_EQ(readBack(BinaryPropertyList::write(value)), value) << ::testing::PrintToString(value);
    }
}

} // namespace
} // namespace kestrova
