#include "platform/plist/PropertyListBytes.hpp"

#include "platform/plist/PlistConversion.hpp"
#include "support/PropertyListPrinting.hpp"

#include <gtest/gtest.h>

namespace kestrova::platform {
namespace {

const PropertyList table(PropertyList::Dictionary{
    {"de", PropertyList::Dictionary{{"Archive", "Archivieren"}}},
    {"fr", PropertyList::Dictionary{{"Archive", "Archiver"}}},
});

std::string encoded(const PropertyList& value, bool xml) {
    const auto node = PlistConversion::toNode(value);
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (xml) {
        plist_to_xml(node.get(), &bytes, &length);
    } else {
        plist_to_bin(node.get(), &bytes, &length);
    }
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

TEST(PropertyListBytes, ReadsBinaryAndXml) {
    EXPECT_EQ(PropertyListBytes::read(encoded(table, false)), table);
    EXPECT_EQ(PropertyListBytes::read(encoded(table, true)), table);
}

TEST(PropertyListBytes, RefusesWhatItCannotReadWhole) {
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
    };
    for (const auto& example : cases) {
        EXPECT_EQ(PropertyListBytes::read(example.bytes), std::nullopt) << example.what;
    }
}

TEST(PropertyListBytes, ReadsXmlNestedToTheLimitAndEmptyContainers) {
    EXPECT_TRUE(PropertyListBytes::read(nestedXml(PlistConversion::maxNesting - 1)).has_value());
    EXPECT_EQ(PropertyListBytes::read("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><array/><dict/>"
                                      "</array></plist>"),
              PropertyList(PropertyList::Array{PropertyList::Array{}, PropertyList::Dictionary{}}));
}

} // namespace
} // namespace kestrova::platform
