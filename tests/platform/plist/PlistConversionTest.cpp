/*
 * Checks the conversion between PropertyList values, libplist nodes and XML text in both
 * directions. Values go out through toNode or xmlFromDictionary and come back through fromNode or
 * dictionaryFromXml, and the result is compared with the original. Writing is strict: one value
 * that cannot be carried refuses the whole dictionary. Reading XML is lenient about single
 * entries, which are dropped while their neighbours stay, but text without a usable root
 * dictionary is refused. The limits maxNesting and maxXmlSize are tested at the last accepted
 * value and one past it.
 */
#include "platform/plist/PlistConversion.hpp"

#include "support/core/support/PropertyListPrinting.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace kestrova::platform {
namespace {

using namespace std::string_literals;

using PlistConversion::dictionaryFromXml;
using PlistConversion::fromNode;
using PlistConversion::toNode;
using PlistConversion::xmlFromDictionary;

// Seconds from 1970 to the start of 2001: 11323 days of 86400 seconds. PropertyList::Date counts
// from 1970, while property list date nodes count from 2001.
constexpr double seconds2001 = 978307200;

// Wraps inner in that many arrays, so nested(2) is [[true]]. The innermost value is not counted:
// nested(maxNesting) is still accepted and one array more is refused.
PropertyList nested(int levels, PropertyList inner = PropertyList(true)) {
    for (int level = 0; level < levels; ++level) {
        inner = PropertyList(PropertyList::Array{std::move(inner)});
    }
    return inner;
}

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int time = 0; time < times; ++time) {
        result += text;
    }
    return result;
}

// The body is inserted as it stands, without escaping, so that a test can put damaged markup or a
// NUL character into it.
std::string plistDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

// A value that toNode refuses comes back as nullopt and so fails a comparison with the value
// itself, instead of passing a null node on.
std::optional<PropertyList> throughNode(const PropertyList& value) {
    const PlistConversion::Node node = toNode(value);
    if (!node) {
        return std::nullopt;
    }
    return fromNode(node.get());
}

struct RoundTrip {
    const char* name;
    PropertyList value;
};

// Shared by the node test and the XML test. Values that could be taken for one another, such as
// true and 1 or 2.0 and a whole number, are included beside the limits of the integer range.
std::vector<RoundTrip> roundTrips() {
    return {
        {"true", PropertyList(true)},
        {"false", PropertyList(false)},
        {"zero", PropertyList(std::int64_t{0})},
        {"one", PropertyList(std::int64_t{1})},
        {"negative", PropertyList(std::int64_t{-5})},
        {"largest integer", PropertyList(std::numeric_limits<std::int64_t>::max())},
        {"smallest integer", PropertyList(std::numeric_limits<std::int64_t>::min())},
        {"real", PropertyList(0.1)},
        {"real that looks whole", PropertyList(2.0)},
        {"tiny real", PropertyList(1e-300)},
        {"negative real", PropertyList(-12345.678)},
        {"empty string", PropertyList("")},
        {"markup and control characters", PropertyList("a<b>&c\x01\td\x7f]]>")},
        {"non-ASCII string", PropertyList("Réponse \xC2\xA0\xE2\x8C\x98 \xF0\x9F\x93\xA8")},
        {"empty data", PropertyList(PropertyList::Data{})},
        {"data with zero bytes", PropertyList(PropertyList::Data{0, 255, 0, 10})},
        {"date in 1970", PropertyList(PropertyList::Date{0})},
        {"date before 2001", PropertyList(PropertyList::Date{seconds2001 - 86400})},
        {"date after 2001", PropertyList(PropertyList::Date{1700000000})},
        {"empty array", PropertyList(PropertyList::Array{})},
        {"empty dictionary", PropertyList(PropertyList::Dictionary{})},
        {"mixed array keeps order and kinds",
         PropertyList(PropertyList::Array{PropertyList(true), PropertyList(std::int64_t{1}),
                                          PropertyList(1.0), PropertyList("1")})},
        {"nested dictionary",
         PropertyList(PropertyList::Dictionary{
             {"", PropertyList("empty key")},
             {"list", PropertyList(PropertyList::Array{PropertyList(PropertyList::Dictionary{
                          {"at", PropertyList(1.5)}, {"by", PropertyList("mac")}})})},
         })},
        {"nesting at the limit", nested(PlistConversion::maxNesting)},
    };
}

TEST(PlistConversion, ValuesSurviveNodesUnchangedAndBooleansStayBooleans) {
    for (const auto& [name, value] : roundTrips()) {
        EXPECT_EQ(throughNode(value), value) << name;
    }
}

TEST(PlistConversion, ValuesSurviveXmlUnchanged) {
    for (const auto& [name, value] : roundTrips()) {
        // name is a const char*, so the std::string is needed to compare the text; without it two
        // pointers would be compared.
        if (name == std::string("nesting at the limit")) {
            continue; // the root dictionary takes one level
        }
        // The second entry shows that a difficult value does not damage the one beside it.
        const PropertyList::Dictionary entries{{"value", value}, {"other", PropertyList("kept")}};
        const auto xml = xmlFromDictionary(entries);
        ASSERT_TRUE(xml.has_value()) << name;
        EXPECT_EQ(dictionaryFromXml(*xml), entries) << name;
    }
}

TEST(PlistConversion, DatesKeepFractionsInNodesAndWholeSecondsInXml) {
    const PropertyList fractional(PropertyList::Date{1700000000.25});
    // This date lies 86400.25 seconds before 2001, so its offset from that epoch is negative and
    // has a fraction. It must come back exactly, not rounded towards either side.
    const PropertyList beforeFractional(PropertyList::Date{seconds2001 - 86400.25});
    EXPECT_EQ(throughNode(fractional), fractional);
    EXPECT_EQ(throughNode(beforeFractional), beforeFractional);

    // XML writes a date as text down to the second, so 1700000000.25 comes back as 1700000000.
    const auto xml = xmlFromDictionary({{"date", fractional}});
    ASSERT_TRUE(xml.has_value());
    EXPECT_EQ(dictionaryFromXml(*xml),
              (PropertyList::Dictionary{{"date", PropertyList(PropertyList::Date{1700000000})}}));
}

// Fixed texts pin the shift between the two epochs. A round trip alone would still pass if writing
// and reading were wrong by the same number of seconds.
TEST(PlistConversion, XmlDatesCountFromTheirOwnEpoch) {
    const auto entries =
        dictionaryFromXml(plistDocument("<dict><key>a</key><date>2001-01-01T00:00:00Z</date>"
                                        "<key>b</key><date>1970-01-01T00:00:00Z</date></dict>"));
    EXPECT_EQ(entries, (PropertyList::Dictionary{{"a", PropertyList(PropertyList::Date{seconds2001})},
                                                 {"b", PropertyList(PropertyList::Date{0})}}));
}

TEST(PlistConversion, ValuesAPropertyListCannotCarryAreRefusedWhole) {
    // Strings with a NUL are built with an explicit length, because a plain literal would end at
    // the NUL and the case would test an ordinary string.
    const struct {
        const char* name;
        PropertyList value;
    } cases[] = {
        {"string with NUL", PropertyList(std::string("a\0b", 3))},
        {"dictionary key with NUL",
         PropertyList(PropertyList::Dictionary{{std::string("k\0", 2), PropertyList(true)}})},
        {"NUL deep inside",
         PropertyList(PropertyList::Array{PropertyList("fine"), PropertyList(std::string("\0", 1))})},
        {"date that is not a number",
         PropertyList(PropertyList::Date{std::numeric_limits<double>::quiet_NaN()})},
        {"infinite date", PropertyList(PropertyList::Date{std::numeric_limits<double>::infinity()})},
        {"date in 1900", PropertyList(PropertyList::Date{-2208988800})},
        {"date in 2100", PropertyList(PropertyList::Date{4102444800})},
        {"nesting beyond the limit", nested(PlistConversion::maxNesting + 1)},
    };
    for (const auto& [name, value] : cases) {
        EXPECT_EQ(toNode(value), nullptr) << name;
        // The good entry must not be written without the bad one: a dictionary missing an entry
        // would look complete to whoever reads it later.
        EXPECT_EQ(xmlFromDictionary({{"ok", PropertyList(true)}, {"bad", value}}), std::nullopt) << name;
    }
}

TEST(PlistConversion, TextNoReaderWouldTakeIsNotWritten) {
    // The XML around one string entry is small; the string decides on which side of the cap it is.
    const std::size_t frame = xmlFromDictionary({{"a", PropertyList("")}})->size();
    // Each 'x' takes one byte in the XML and needs no escaping, so the text comes out at exactly
    // maxXmlSize. The cap itself is still allowed, for writing and for reading.
    const auto fitting =
        xmlFromDictionary({{"a", PropertyList(std::string(PlistConversion::maxXmlSize - frame, 'x'))}});
    ASSERT_TRUE(fitting.has_value());
    EXPECT_EQ(fitting->size(), PlistConversion::maxXmlSize);
    EXPECT_TRUE(dictionaryFromXml(*fitting).has_value());

    EXPECT_EQ(
        xmlFromDictionary({{"a", PropertyList(std::string(PlistConversion::maxXmlSize - frame + 1, 'x'))}}),
        std::nullopt);
}

TEST(PlistConversion, NodesWithoutAPropertyListFormAreRefusedWhole) {
    // A UID is a kind of libplist node that PropertyList has no counterpart for.
    const PlistConversion::Node identifier(plist_new_uid(7));
    EXPECT_EQ(fromNode(identifier.get()), std::nullopt);

    const PlistConversion::Node array(plist_new_array());
    // The array takes ownership of the items appended to it, so they are not put into Nodes of
    // their own, which would free them twice.
    plist_array_append_item(array.get(), plist_new_string("fine"));
    plist_array_append_item(array.get(), plist_new_uid(7));
    // One unusable item refuses the whole array, since leaving it out would shift the positions of
    // those after it.
    EXPECT_EQ(fromNode(array.get()), std::nullopt);

    EXPECT_EQ(fromNode(nullptr), std::nullopt);
}

TEST(PlistConversion, DamagedEntriesAreDroppedAndTheirNeighboursSurvive) {
    // The arrays alone reach the limit, and the root dictionary around them adds the one level
    // that is too many.
    const std::string tooDeep = repeated("<array>", PlistConversion::maxNesting) + "<true/>" +
                                repeated("</array>", PlistConversion::maxNesting);
    // The s suffix makes a std::string that keeps the NUL characters; as a const char* the text
    // would end at the first. 18446744073709551615 is 2^64 - 1 and does not fit std::int64_t,
    // while 9223372036854775807 is the largest that does. Damage inside an array drops the whole
    // top-level entry, and the last key is dropped because no value follows it.
    const auto entries =
        dictionaryFromXml(plistDocument("<dict>"
                                        "<key>first</key><string>kept</string>"
                                        "<key>nul</key><string>a\0b</string>"s
                                        "<key>nulInside</key><array><string>\0</string></array>"s +
                                        "<key>huge</key><integer>18446744073709551615</integer>"
                                        "<key>hugeInside</key><array><integer>1</integer>"
                                        "<integer>18446744073709551615</integer></array>"
                                        "<key>deep</key>" +
                                        tooDeep +
                                        "<key>largest</key><integer>9223372036854775807</integer>"
                                        "<key>negative</key><integer>-1</integer>"
                                        "<key>last</key><true/>"
                                        "<key>orphan</key>"
                                        "</dict>"));
    EXPECT_EQ(entries, (PropertyList::Dictionary{
                           {"first", PropertyList("kept")},
                           {"largest", PropertyList(std::numeric_limits<std::int64_t>::max())},
                           {"negative", PropertyList(std::int64_t{-1})},
                           {"last", PropertyList(true)},
                       }));
}

TEST(PlistConversion, HostileTextIsRefusedWhole) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage;
    for (int index = 0; index < 4096; ++index) {
        garbage.push_back(static_cast<char>(random()));
    }
    // The size case is well formed and has a dictionary as its root, so only its length speaks
    // against it. The array and string cases are valid property lists too, but hold no entries to
    // return.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"binary garbage", garbage},
        {"binary header then garbage", "bplist00" + garbage},
        {"not XML", "KestrovaKeymap = superhuman"},
        {"root is an array", plistDocument("<array><string>a</string></array>")},
        {"root is a string", plistDocument("<string>a</string>")},
        {"root is missing", plistDocument("")},
        {"too large", plistDocument("<dict><key>a</key><string>" +
                                    std::string(PlistConversion::maxXmlSize, 'x') + "</string></dict>")},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_EQ(dictionaryFromXml(text), std::nullopt) << name;
    }
}

TEST(PlistConversion, TruncatedXmlNeverGivesWrongEntries) {
    const PropertyList::Dictionary full{
        {"a", PropertyList("text")},
        {"b", PropertyList(PropertyList::Array{PropertyList(std::int64_t{1}), PropertyList(true)})},
        {"c", PropertyList(PropertyList::Dictionary{{"d", PropertyList(2.5)}})},
    };
    const auto xml = xmlFromDictionary(full);
    ASSERT_TRUE(xml.has_value());
    // Tries each cut short of the full text. A cut may be refused or give fewer entries, but an
    // entry that is given must have its full value: "b" with only its first item would fail.
    for (std::size_t length = 0; length < xml->size(); ++length) {
        // value_or returns a Dictionary of its own, which the loop keeps alive. Looping over a
        // reference into the temporary optional could leave it dangling.
        for (const auto& [key, value] :
             dictionaryFromXml(xml->substr(0, length)).value_or(PropertyList::Dictionary{})) {
            // This must stop the test before at() is reached, which throws on a key that is not
            // there.
            ASSERT_TRUE(full.contains(key)) << length;
            EXPECT_EQ(value, full.at(key)) << length;
        }
    }
}

} // namespace
} // namespace kestrova::platform
