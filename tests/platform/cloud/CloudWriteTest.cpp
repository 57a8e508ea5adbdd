/*
 * Checks the file form of a cloud write: a stamp of time and machine, with either a value or a
 * removal. Writes are first turned into file contents and read back. Then property lists put
 * together by hand show which contents are accepted and which are refused.
 */
#include "platform/cloud/CloudWrite.hpp"

#include "support/core/support/PropertyListPrinting.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova::platform {
namespace {

// Wraps the entries in a complete property list, so a case spells out only the keys it is about.
std::string plist(const std::string& dictionary) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + dictionary + "</dict></plist>";
}

TEST(CloudWrite, WritesReadBackAsWritten) {
    for (const CloudWrite& write :
         {CloudWrite{{1'765'432'109.123456789, "A"}, PropertyList::Dictionary{{"v", 1}, {"at", 2.5}}},
          CloudWrite{{0, "A"}, std::nullopt}}) {
        // Contents may be absent, so the assertion must come before they are dereferenced. A
        // fractional time and the time 0 both have to come back equal.
        const auto contents = write.fileContents();
        ASSERT_TRUE(contents);
        EXPECT_EQ(CloudWrite::fromFile("k", "A", *contents), write) << *contents;
    }
}

TEST(CloudWrite, OnlyTheTwoFormsStampedByTheFoldersMachineAreWrites) {
    // These pieces make up the accepted files; most refused ones leave out, replace or add a
    // single piece, so that the refusal can be put down to it.
    const std::string at = "<key>at</key><real>1700000000.5</real>";
    const std::string by = "<key>by</key><string>A</string>";
    const std::string value = "<key>value</key><string>v</string>";
    const std::string removed = "<key>removed</key><true/>";
    // The parentheses around the expected write keep the commas inside its braces from splitting
    // the macro's arguments.
    EXPECT_EQ(CloudWrite::fromFile("k", "A", plist(at + by + value)),
              (CloudWrite{{1'700'000'000.5, "A"}, PropertyList("v")}));
    EXPECT_EQ(CloudWrite::fromFile("k", "A", plist(at + by + removed)),
              (CloudWrite{{1'700'000'000.5, "A"}, std::nullopt}));
    // The damaged file keeps 80 bytes, which end at the "<" right after the time's digits. The
    // large one holds a string of 2 << 20 = 2,097,152 characters.
    const std::vector<std::pair<std::string, std::string>> refused{
        {"a value as earlier versions wrote it", "<?xml version=\"1.0\"?><plist><string>v</string></plist>"},
        {"by another machine", plist(at + "<key>by</key><string>B</string>" + value)},
        {"without a machine", plist(at + value)},
        {"without a time", plist(by + value)},
        {"an integer time", plist("<key>at</key><integer>1700000000</integer>" + by + value)},
        {"a date", plist("<key>at</key><date>2023-11-14T22:13:20Z</date>" + by + value)},
        {"before 1970", plist("<key>at</key><real>-1</real>" + by + value)},
        {"in the year 10000", plist("<key>at</key><real>253402300800</real>" + by + value)},
        {"a value and a removal", plist(at + by + value + removed)},
        {"neither", plist(at + by)},
        {"a removal that is false", plist(at + by + "<key>removed</key><false/>")},
        {"an entry more", plist(at + by + value + "<key>note</key><string>x</string>")},
        {"damaged", plist(at + by + value).substr(0, 80)},
        {"too large", plist(at + by + "<key>value</key><string>" + std::string(2 << 20, 'x') + "</string>")},
    };
    for (const auto& [name, bytes] : refused) {
        EXPECT_FALSE(CloudWrite::fromFile("k", "A", bytes)) << name;
    }
}

} // namespace
} // namespace kestrova::platform
