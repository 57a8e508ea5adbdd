#include "core/support/BinaryPropertyList.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Array = PropertyList::Array;
using Data = PropertyList::Data;
using Dictionary = PropertyList::Dictionary;

// Every file is 8 bytes of header, the objects, one offset per object and a 32-byte trailer.
constexpr std::size_t frame = 8 + 32;

TEST(BinaryPropertyList, WritesTheHeaderObjectsOffsetsAndTrailer) {
    const Data expected{
        'b',  'p', 'l', 'i', 's', 't', '0', '0', //
        0x09,                                    // true
        0x08,                                    // its offset
        0,    0,   0,   0,   0,   0,             // unused, sort version
        1,    1,                                 // offset and reference widths
        0,    0,   0,   0,   0,   0,   0,   1,   // one object
        0,    0,   0,   0,   0,   0,   0,   0,   // the top object is the first
        0,    0,   0,   0,   0,   0,   0,   9,   // the offset table starts at byte 9
    };
    EXPECT_EQ(BinaryPropertyList::write(true), expected);
}

TEST(BinaryPropertyList, LongCountsFollowTheMarkerAsAnInteger) {
    const Data written = BinaryPropertyList::write("abcdefghijklmno");
    // 0x5F: an ASCII string whose count follows; 0x10 0x0F: the one-byte integer 15.
    EXPECT_EQ(Data(written.begin() + 8, written.begin() + 11), (Data{0x5F, 0x10, 0x0F}));
    EXPECT_EQ(BinaryPropertyList::write(-1)[8], 0x13) << "negative integers take 8 bytes";
}

struct SizeCase {
    const char* name;
    PropertyList value;
    std::size_t bytes;
};

TEST(BinaryPropertyList, ByteCounts) {
    const std::string longA(300, 'a');
    const std::string longB(300, 'b');
    Array counting;
    for (int number = 0; number < 256; ++number) {
        counting.emplace_back(number);
    }
    const std::vector<SizeCase> cases{
        {"false", false, frame + 1 + 1},
        {"integer 255 in 1 byte", 255, frame + 2 + 1},
        {"integer 256 in 2 bytes", 256, frame + 3 + 1},
        {"integer 65536 in 4 bytes", 65536, frame + 5 + 1},
        {"integer 2^32 in 8 bytes", std::int64_t{1} << 32, frame + 9 + 1},
        {"negative integer in 8 bytes", -1, frame + 9 + 1},
        {"real that fits a float still in 8 bytes", 0.5, frame + 9 + 1},
        {"date in 8 bytes", PropertyList::Date{0}, frame + 9 + 1},
        {"data", Data{1, 2, 3}, frame + 4 + 1},
        {"ASCII string, a byte a character", "abc", frame + 4 + 1},
        {"14 characters fit the marker", "abcdefghijklmn", frame + 15 + 1},
        // marker, integer 15 in two bytes, 15 characters
        {"15 characters need a count", "abcdefghijklmno", frame + 18 + 1},
        {"non-ASCII string in UTF-16", "\u00e9", frame + 3 + 1},
        {"surrogate pair is two units", "\U0001F600", frame + 5 + 1},
        // array: marker and 2 references; one shared "a": marker and 1 byte
        {"equal strings written once", Array{"a", "a"}, frame + 3 + 2 + 2},
        // dictionary: marker, key and value references; key and value are one object
        {"keys and values shared", Dictionary{{"a", "a"}}, frame + 3 + 2 + 2},
        {"equal numbers written once", Array{7, 7}, frame + 3 + 2 + 2},
        // array 3, true 1, integer 1: 2
        {"a boolean is not the number 1", Array{true, 1}, frame + 3 + 1 + 2 + 3},
        // array 3, integer 2, real 9
        {"an integer is not the equal real", Array{1, 1.0}, frame + 3 + 2 + 9 + 3},
        // dictionary 9; keys "at" 3, "by" 3, "deleted" 8, "id" 3; 1000.0 9, "M" 2, true 1, "ABC" 4
        {"deletion marker", Dictionary{{"id", "ABC"}, {"deleted", true}, {"at", 1000.0}, {"by", "M"}},
         frame + 9 + 3 + 3 + 8 + 3 + 9 + 2 + 1 + 4 + 9},
        // array 3 at 8, strings of 1 + 3 + 300 at 11 and 315: offsets need 2 bytes each
        {"offsets past 255 in 2 bytes", Array{longA, longB}, frame + 3 + 304 + 304 + 3 * 2},
        // array: marker, count 256 in 3 bytes, 256 two-byte references; 256 integers of 2 bytes;
        // the last integer starts at 8 + 516 + 255 * 2 = 1034, so offsets take 2 bytes
        {"257 objects need 2-byte references", counting, frame + 516 + 256 * 2 + 257 * 2},
    };
    for (const SizeCase& sizeCase : cases) {
        EXPECT_EQ(BinaryPropertyList::write(sizeCase.value).size(), sizeCase.bytes) << sizeCase.name;
    }
}

} // namespace
} // namespace kestrova
