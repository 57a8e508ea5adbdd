/*
 * Checks LayoutScan, a table of what each of 128 key codes types in each of six modifier layers.
 * It can be filled by asking a callback for one key at a time or from ready-made rows, and both
 * ways are read through character(). Lookups outside the table, or at a key without text, give an
 * empty string, so callers need no bounds check of their own.
 */
#include "core/keys/LayoutScan.hpp"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using Layer = LayoutScan::Layer;

// Layers are numbered 0 to 5; both neighbours of that range, -1 and 6, must be refused rather than
// cast to an enum value that doesn't exist.
TEST(LayoutScanLayer, ReadsOnlyTheSixRawValues) {
    EXPECT_EQ(LayoutScan::layer(0), Layer::plain);
    EXPECT_EQ(LayoutScan::layer(5), Layer::commandShift);
    EXPECT_EQ(LayoutScan::layer(-1), std::nullopt);
    EXPECT_EQ(LayoutScan::layer(6), std::nullopt);
    EXPECT_EQ(fromRawValue<KeyboardKind>("jis"), KeyboardKind::jis);
    EXPECT_EQ(fromRawValue<KeyboardKind>("JIS"), std::nullopt);
}

TEST(LayoutScan, AsksForEveryKeyLayerByLayer) {
    std::vector<std::pair<std::uint16_t, Layer>> calls;
    // The callback records each request and gives text only for key 0, where it returns the
    // layer's number. A character stored in the wrong layer would then show the wrong digit.
    const LayoutScan scan = LayoutScan::fromCharacters(
        "com.example.layout", KeyboardKind::iso, {{24, "´"}}, [&](std::uint16_t keyCode, Layer layer) {
            calls.emplace_back(keyCode, layer);
            return keyCode == 0 ? std::to_string(static_cast<int>(layer)) : std::string();
        });

    // Must hold before the fixed indexes below are read. Calls run through all the keys of one
    // layer before the next, so call 128 is key 0 of the shift layer.
    ASSERT_EQ(calls.size(), 6u * 128u);
    EXPECT_EQ(calls[0], std::pair(std::uint16_t{0}, Layer::plain));
    EXPECT_EQ(calls[127], std::pair(std::uint16_t{127}, Layer::plain));
    EXPECT_EQ(calls[128], std::pair(std::uint16_t{0}, Layer::shift));
    EXPECT_EQ(calls.back(), std::pair(std::uint16_t{127}, Layer::commandShift));
    // Layer optionShift has raw value 3, so the callback's answer for it was "3".
    EXPECT_EQ(scan.character(0, Layer::optionShift), "3");
    EXPECT_EQ(scan.layoutID, "com.example.layout");
    EXPECT_EQ(scan.layoutName, "");
    EXPECT_EQ(scan.keyboard, KeyboardKind::iso);
    EXPECT_EQ(scan.deadKeyCaps.at(24), "´");
}

TEST(LayoutScan, CutsAndPadsLayersTo128Keys) {
    std::vector<std::string> longRow(130, "x");
    // Index 127 is the last one kept; the two entries after it are cut off. A short row such as
    // {"a", "s"} is padded with empty strings instead.
    longRow[127] = "last";
    const LayoutScan scan =
        LayoutScan::fromLayers("id", KeyboardKind::ansi, {"a", "s"}, longRow, {}, {}, {"a"}, {});

    EXPECT_EQ(scan.character(1, Layer::plain), "s");
    EXPECT_EQ(scan.character(2, Layer::plain), "");
    EXPECT_EQ(scan.character(127, Layer::shift), "last");
    EXPECT_EQ(scan.character(128, Layer::shift), "");
    EXPECT_EQ(scan.character(0xFFFF, Layer::command), "");
    EXPECT_EQ(scan.character(0, Layer::commandShift), "");
}

TEST(LayoutScan, EmptyScanTypesNothing) {
    const LayoutScan& empty = LayoutScan::empty();
    EXPECT_EQ(empty.layoutID, "");
    EXPECT_EQ(empty.keyboard, KeyboardKind::ansi);
    EXPECT_TRUE(empty.deadKeyCaps.empty());
    for (Layer layer : LayoutScan::allLayers) {
        for (std::uint16_t keyCode = 0; keyCode < LayoutScan::keyCount; ++keyCode) {
            EXPECT_EQ(empty.character(keyCode, layer), "");
        }
    }
    // empty() must equal a scan built from six empty rows, which shows that padding gives the same
    // stored form.
    EXPECT_EQ(empty, LayoutScan::fromLayers("", KeyboardKind::ansi, {}, {}, {}, {}, {}, {}));
}

} // namespace
} // namespace kestrova
