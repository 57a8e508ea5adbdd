/*
 * Feeds property list bytes, binary and XML, to PropertyListBytes::read and checks that it gives
 * the whole value or nullopt. Valid input comes from two writers, libplist through encoded and
 * BinaryPropertyList through binaryOf. Input that no writer would produce is put together by hand,
 * from object bytes for the binary form and from tags for XML. The last test is about cost: small
 * inputs that would be expensive or endless to expand must be refused, while similar ones within
 * the bounds are still read.
 */
#include "platform/plist/PropertyListBytes.hpp"

#include "core/support/BinaryPropertyList.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "platform/plist/PropertyListBounds.hpp"
#include "support/core/support/PropertyListPrinting.hpp"
#include "support/platform/BinaryListBytes.hpp"

#include <cstdint>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova::platform {
namespace {

const PropertyList table(PropertyList::Dictionary{
    {"de", PropertyList::Dictionary{{"Archive", "Archivieren"}}},
    {"fr", PropertyList::Dictionary{{"Archive", "Archiver"}}},
});

// Encodes with libplist. The value must be one that toNode accepts, because its node is used
// without a check.
std::string encoded(const PropertyList& value, bool xml) {
    const auto node = PlistConversion::toNode(value);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (xml) {
        plist_to_xml(node.get(), &bytes, &length);
    } else {
        plist_to_bin(node.get(), &bytes, &length);
    }
    // The length is passed on because binary lists contain zero bytes. The text is copied before
    // the library's buffer is freed.
    std::string result(bytes, length);
    std::free(bytes);
    return result;
}

std::string nestedXml(int levels) {
    std::string body;
    for (int level = 0; level < levels; ++level) {
        body += "<array>";
    }
    for (int level = 0; level < levels; ++level) {
        body += "</array>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
}

/// A dictionary whose one key is `levels` arrays, each holding the next.
std::string keyedByNestedBinary(std::size_t levels) {
    // Object 0 is a dictionary of one pair, 0xD1, whose key and value both refer to object 1.
    // References are 4 bytes wide because 100000 objects are too many for 2 bytes.
    std::vector<std::string> objects{"\xD1" + BinaryListBytes::bigEndian(1, 4) +
                                     BinaryListBytes::bigEndian(1, 4)};
    // Object n is an array whose one item is object n + 1. For 3 levels, objects 1 and 2 are such
    // arrays and object 3 is the empty one that ends the chain.
    for (std::size_t level = 1; level < levels; ++level) {
        objects.push_back("\xA1" + BinaryListBytes::bigEndian(level + 1, 4));
    }
    objects.emplace_back("\xA0");
    return BinaryListBytes::of(objects, 4);
}

/// `levels` arrays, each holding the next twice: small and shallow, but read whole it is
/// 2^`levels` objects.
std::string doublingBinary(std::size_t levels) {
    std::vector<std::string> objects;
    // 0xA2 is an array of two items, and both refer to the same next object. With 40 levels the
    // file has only 41 objects, yet expanding it gives 2^40 values, over a million million.
    for (std::size_t level = 0; level < levels; ++level) {
        objects.push_back("\xA2" + BinaryListBytes::bigEndian(level + 1, 1) +
                          BinaryListBytes::bigEndian(level + 1, 1));
    }
    objects.emplace_back("\x09");
    return BinaryListBytes::of(objects, 1);
}

/// An XML list of `body`.
std::string xmlList(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
}

/// `levels` arrays, each opened by `opening` and after it `between`.
std::string nestedXmlWith(std::size_t levels, const std::string& opening, const std::string& between) {
    std::string body;
    for (std::size_t level = 0; level < levels; ++level) {
        body += opening + between;
    }
    for (std::size_t level = 0; level < levels; ++level) {
        body += "</array>";
    }
    return xmlList(body);
}

/// A dictionary of `entries` keys.
std::string wideXmlDictionary(std::size_t entries) {
    std::string body = "<dict>";
    for (std::size_t entry = 0; entry < entries; ++entry) {
        // The running number makes the keys distinct, so the dictionary really has that many
        // entries and none replaces another.
        body += fmt::format("<key>{}</key><true/>", entry);
    }
    return xmlList(body + "</dict>");
}

// Used for strings with a NUL as well, for which encoded cannot serve because toNode refuses them.
std::string binaryOf(const PropertyList& value) {
    const PropertyList::Data bytes = BinaryPropertyList::write(value);
    return {bytes.begin(), bytes.end()};
}

TEST(PropertyListBytes, ReadsBinaryAndXml) {
    EXPECT_EQ(PropertyListBytes::read(encoded(table, false)), table);
    EXPECT_EQ(PropertyListBytes::read(encoded(table, true)), table);
    // Zero bytes are no NUL character outside a string.
    const PropertyList zeros(PropertyList::Array{PropertyList::Data{0, 0}, "\xC4\x80", std::int64_t{0}});
    // "\xC4\x80" is U+0100, which UTF-16 stores as the bytes 01 00. A search for zero bytes in the
    // whole file would therefore wrongly refuse this list; only characters inside strings may
    // count.
    EXPECT_EQ(PropertyListBytes::read(binaryOf(zeros)), zeros);
}

/// A damaged binary list found by fuzzing: a dictionary key in UTF-16 holding U+0000, on which
/// the library aborts when the key is read.
const std::string nulInUtf16Key(
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xd2\x01\x02\x03\x06\x52\x64\x65\x52\x65\x6e\xd1\x04\x00\x00\x00"
    "\x00\x10\x13\x16\x1e\x2a\x33\x35\x37\x39\x3c\x3d\x00\x00\x65\x72\x65\x6e\xd4\x04\x07\x09\x09\x04"
    "\x0a\x0d\x0e\x51\x61\x51\x64\x51\x6e\xa2\x0b\x0c\x09\x23\x3f\xf8\x00\x00\x00\x00\x00\x00\x41\x78"
    "\x18\x03\x08\x0f\x00\x00\x00\x00\x00\x00\x00\x0f\x00\x00\x00\x00\x00\x00\x10\x13\x16\x1e\x2a\x33"
    "\x35\x37\x39\x3c\x3d\x00\x00\x00\x00\x00\x00\x00\xb3\x01\x01\x00\x00\x00\x00\x00\x00\x00\x0f\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x4a",
    135);

TEST(PropertyListBytes, RefusesWhatItCannotReadWhole) {
    const std::string withNul("a\0b", 3);
    // The accented letter keeps the string from being stored as ASCII, so its NUL is stored as a
    // two-byte UTF-16 unit.
    const std::string utf16WithNul("\xC3\xA9\0b", 4);
    const std::string binary = encoded(table, false);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut binary", binary.substr(0, binary.size() / 2)},
        {"not a property list", "Archive = Archivieren;"},
        {"unclosed XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"},
        {"nested too deep", nestedXml(PlistConversion::maxNesting + 1)},
        {"larger than the cap", std::string(PropertyListBytes::maxSize + 1, ' ')},
        {"U+0000 in a UTF-16 key", nulInUtf16Key},
        {"U+0000 in an ASCII string", binaryOf(withNul)},
        {"U+0000 in an ASCII key", binaryOf(PropertyList::Dictionary{{withNul, 1}})},
        {"U+0000 in a UTF-16 string", binaryOf(PropertyList::Array{utf16WithNul})},
        {"U+0000 in an XML string",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><string>" + withNul + "</string></plist>"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(PropertyListBytes::read(example.bytes), std::nullopt) << example.what;
    }
}

TEST(PropertyListBytes, ReadsXmlNestedToTheLimitAndEmptyContainers) {
    EXPECT_TRUE(PropertyListBytes::read(nestedXml(PlistConversion::maxNesting - 1)).has_value());
    // A self-closing tag opens and closes at once, so it must not leave the nesting count one
    // higher for what follows.
    EXPECT_EQ(PropertyListBytes::read("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><array/><dict/>"
                                      "</array></plist>"),
              PropertyList(PropertyList::Array{PropertyList::Array{}, PropertyList::Dictionary{}}));
}

TEST(PropertyListBytes, RefusesAListThatWouldCostMoreThanItsBoundsBeforeItIsParsed) {
    // Deep enough for a reader that does not bound it to run out of stack.
    const std::size_t deep = 100'000;
    // The flag read tells whether the list must be accepted, and most refused shapes have an
    // accepted one near the bound. The array holding itself refers to object 0 from object 0, so
    // following it never ends. In the XML cases a closing tag stands where it closes nothing;
    // counting it would bring the depth back to 0 at each level and hide 100000 open arrays.
    const struct {
        const char* what;
        std::string bytes;
        bool read;
    } cases[] = {
        {"binary nested to the limit", BinaryListBytes::nested(PlistConversion::maxNesting), true},
        {"binary nested deep", BinaryListBytes::nested(deep), false},
        {"binary array holding itself", BinaryListBytes::of({"\xA1" + BinaryListBytes::bigEndian(0, 1)}, 1),
         false},
        {"binary references doubling 40 times", doublingBinary(40), false},
        {"binary references doubling 4 times", doublingBinary(4), true},
        {"binary dictionary keyed by a deep array", keyedByNestedBinary(deep), false},
        {"XML nested to the limit", nestedXmlWith(PlistConversion::maxNesting, "<array>", ""), true},
        {"XML nested deep", nestedXmlWith(deep, "<array>", ""), false},
        {"XML nested deep, a closing tag in a comment at each level",
         nestedXmlWith(deep, "<array>", "<!-- </array> -->"), false},
        {"XML nested deep, a closing tag in character data at each level",
         nestedXmlWith(deep, "<array>", "<string><![CDATA[</array>]]></string>"), false},
        {"XML nested deep, a closing tag in a quoted attribute at each level",
         nestedXmlWith(deep, "<array a=\"</array>\">", ""), false},
        {"XML nested deep, a closing tag in a declaration's subset",
         nestedXmlWith(deep, "<array>", "<!DOCTYPE x [ </array> ]>"), false},
        {"XML comments and character data that close nothing",
         nestedXmlWith(3, "<array>", "<!-- <array> --><string><![CDATA[a]]></string>"), true},
        {"XML dictionary of the most entries", wideXmlDictionary(PropertyListBounds::maxXmlEntries), true},
        {"XML dictionary of more entries", wideXmlDictionary(PropertyListBounds::maxXmlEntries + 1), false},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(PropertyListBytes::read(example.bytes).has_value(), example.read) << example.what;
    }
    // The settings file's reader bounds them alike.
    std::string opened;
    for (std::size_t level = 0; level < deep; ++level) {
        opened += "<array>";
    }
    // An entry one level too deep is merely dropped by this reader, but nesting this deep refuses
    // the whole text.
    EXPECT_EQ(PlistConversion::dictionaryFromXml(xmlList("<dict><key>a</key>" + opened)), std::nullopt);
    EXPECT_EQ(PlistConversion::dictionaryFromXml(wideXmlDictionary(PropertyListBounds::maxXmlEntries + 1)),
              std::nullopt);
}

} // namespace
} // namespace kestrova::platform
