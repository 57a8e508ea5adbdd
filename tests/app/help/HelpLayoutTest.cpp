/*
 * Checks the arithmetic behind the help overlay, with plain values in and out and no view or
 * clock. Sections are split into columns of similar weight, key texts are cut into caps, and the
 * finished card is sized and placed. The area for the card comes from Mail's window and the
 * screens, and limits how large the card may grow before its body scrolls.
 */
#include "app/help/HelpLayout.hpp"

#include "support/app/FakeScreens.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using HelpLayout::KeyCap;
using HelpLayout::KeyGroup;
using Groups = std::vector<std::vector<std::size_t>>;

TEST(HelpLayout, PartitionRaisesTheCapacityUntilAtMostKRunsResult) {
    struct Case {
        std::vector<std::size_t> weights;
        std::size_t into;
        Groups expected;
    };
    // Order is kept, and the result fits the smallest capacity that needs no more runs than
    // allowed. For {10, 4, 4, 9, 5} in two runs that is 18: 10 + 4 + 4 = 18 and 9 + 5 = 14, while
    // 17 would need three. In three runs 14 is enough. With {33, 2, 2} the capacity of 33 already
    // holds 2 + 2, so two runs come out of three.
    const std::vector<Case> cases{
        {{10, 4, 4, 9, 5}, 2, {{0, 1, 2}, {3, 4}}},
        {{10, 4, 4, 9, 5}, 3, {{0, 1}, {2, 3}, {4}}},
        {{3, 3}, 2, {{0}, {1}}},
        {{12, 2, 2}, 2, {{0}, {1, 2}}},
        {{33, 2, 2}, 3, {{0}, {1, 2}}}, // fewer runs than allowed
        {{5}, 2, {{0}}},
        {{1, 2, 3}, 1, {{0, 1, 2}}},
        {{}, 2, {}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(HelpLayout::partition(test.weights, test.into), test.expected)
            << ::testing::PrintToString(test.weights) << " into " << test.into;
    }
}

HelpSection section(const std::string& title, std::size_t entries) {
    // The entries are all alike; only their number matters to the columns.
    return {title, std::vector<HelpEntry>(entries, HelpEntry({KeyLabel::plain("x")}, "Do it", false))};
}

// Reduces the columns to their titles, so a case can be compared without its entries.
std::vector<std::vector<std::string>> titles(const std::vector<std::vector<HelpSection>>& columns) {
    std::vector<std::vector<std::string>> result;
    for (const auto& column : columns) {
        auto& names = result.emplace_back();
        for (const HelpSection& each : column) {
            names.push_back(each.title);
        }
    }
    return result;
}

TEST(HelpLayout, ThreeColumnsOnlyAboveThirtyEntriesAndNeverMoreThanTheSectionsWithEntries) {
    using Titles = std::vector<std::vector<std::string>>;
    // 31 entries are the first count to get three columns; the 30 in the next case get two.
    EXPECT_EQ(titles(HelpLayout::columns({section("A", 10), section("B", 10), section("C", 11)})),
              (Titles{{"A"}, {"B"}, {"C"}}));
    EXPECT_EQ(titles(HelpLayout::columns({section("A", 10), section("B", 10), section("C", 10)})),
              (Titles{{"A", "B"}, {"C"}}));
    // More than thirty entries, but a section is never split, so there is a single column.
    EXPECT_EQ(titles(HelpLayout::columns({section("A", 40)})), (Titles{{"A"}}));
    // The empty section takes no column and disappears from the result.
    EXPECT_EQ(titles(HelpLayout::columns({section("A", 2), section("Empty", 0), section("B", 2)})),
              (Titles{{"A"}, {"B"}}));
    EXPECT_TRUE(HelpLayout::columns({section("Empty", 0)}).empty());
    EXPECT_TRUE(HelpLayout::columns({}).empty());
}

TEST(HelpLayout, KeyCapsSplitAtBlanksAndJoiningPluses) {
    struct Case {
        std::string text;
        std::vector<KeyCap> expected;
    };
    // The flag of a cap tells that a blank follows it; a cap before a plus or at the end has
    // false. A plus separates only with text on both sides, so "Shift++" gives "Shift" and "+",
    // while "⌘+" and "+a" stay whole. Leading and repeated blanks add no caps, and a text with
    // nothing else in it comes back as one cap.
    const std::vector<Case> cases{
        {"g i", {{"g", true}, {"i", false}}},
        {"Shift+R", {{"Shift", false}, {"R", false}}},
        {"a+b c", {{"a", false}, {"b", true}, {"c", false}}},
        {"+", {{"+", false}}},
        {"⌘+", {{"⌘+", false}}},
        {"Shift++", {{"Shift", false}, {"+", false}}},
        {"+a", {{"+a", false}}},
        {" ", {{" ", false}}},
        {"", {{"", false}}},
        {"g  i", {{"g", true}, {"i", false}}},
        {" g", {{"g", false}}},
        {"g i,", {{"g", true}, {"i,", false}}},
        {"e, y", {{"e,", true}, {"y", false}}},
        {"⌥⌘→", {{"⌥⌘→", false}}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(HelpLayout::makeKeyCaps(test.text), test.expected) << '"' << test.text << '"';
    }
}

TEST(HelpLayout, KeysShowEachLabelWithItsNoteOnlyWhenOneHasANote) {
    // Neither label has a note, so both are joined as "e, y" into one group, the comma staying on
    // the first cap.
    const HelpEntry plain({KeyLabel::plain("e"), KeyLabel::plain("y")}, "Archive", false);
    EXPECT_EQ(HelpLayout::makeKeys(plain),
              (std::vector<KeyGroup>{{{{"e,", true}, {"y", false}}, std::nullopt}}));

    // One note is enough to give each label its own group. Every label but the last still gets its
    // comma, and the label flagged true gets "not on this layout" as its note.
    const HelpEntry noted(
        {KeyLabel::plain("g i"), KeyLabel{"]", std::nullopt, true}, KeyLabel{"@", "⌥2", false}}, "Go", false);
    EXPECT_EQ(HelpLayout::makeKeys(noted), (std::vector<KeyGroup>{
                                               {{{"g", true}, {"i,", false}}, std::nullopt},
                                               {{{"],", false}}, "not on this layout"},
                                               {{{"@", false}}, "⌥2"},
                                           }));
}

TEST(HelpLayout, ACardIsCutToNinetyPercentOfTheAreaAndItsBodyScrollsOrSitsAtTheTopCentred) {
    const platform::AXRect screen{{0, 0}, {1440, 875}};
    // Title 150 × 20 and hint 130 × 14 once rounded up: 114 points of chrome.
    const platform::AXSize title{149.2, 19.2};
    const platform::AXSize hint{130, 13.4};

    // The width is 700 + 2 × 24 = 748. The height would be 2114, but 90% of 875 is 787.5, cut to
    // 787, which leaves 787 - 114 = 673 for the body.
    const HelpLayout::Card tall = HelpLayout::card(title, hint, {700, 2000}, screen);
    EXPECT_EQ(tall.size, (platform::AXSize{748, 787}));
    EXPECT_EQ(tall.titleOrigin, (platform::AXPoint{24, 743}));
    EXPECT_EQ(tall.hintOrigin, (platform::AXPoint{309, 24}));
    EXPECT_EQ(tall.bodyArea, (platform::AXRect{{24, 54}, {700, 673}}));
    EXPECT_TRUE(tall.verticalScroller);
    EXPECT_FALSE(tall.horizontalScroller);
    // Centred in the area: (1440 - 748) / 2 = 346 and (875 - 787) / 2 = 44.
    EXPECT_EQ(HelpLayout::frame(tall.size, screen), (platform::AXRect{{346, 44}, {748, 787}}));

    // Here the title is the widest part and sets the width at 500 + 48. The 300 wide body is
    // centred under it: 24 + (500 - 300) / 2 = 124.
    const HelpLayout::Card fits = HelpLayout::card({500, 20}, hint, {300, 100}, screen);
    EXPECT_EQ(fits.size, (platform::AXSize{548, 214}));
    EXPECT_FALSE(fits.scrolls());
    EXPECT_EQ(fits.bodyOrigin, (platform::AXPoint{124, 54}));

    // Only the width is cut, to 90% of 1000. The height stays 100 + 114 = 214, so the horizontal
    // scroller adds nothing to it.
    const HelpLayout::Card wide = HelpLayout::card(title, hint, {1400, 100}, {{0, 0}, {1000, 800}});
    EXPECT_EQ(wide.size, (platform::AXSize{900, 214}));
    EXPECT_TRUE(wide.horizontalScroller);
    EXPECT_FALSE(wide.verticalScroller);

    // 450 high at most, so 336 for the body: half a point over is rounding, not overflow.
    const platform::AXRect low{{0, 0}, {1000, 500}};
    EXPECT_FALSE(HelpLayout::card(title, hint, {300, 336.5}, low).scrolls());
    EXPECT_TRUE(HelpLayout::card(title, hint, {300, 336.6}, low).verticalScroller);
}

TEST(HelpLayout, TakesTheAreaFromMailsWindowWithinItsScreensVisibleFrame) {
    using fixtures::screenAt;
    using Rect = platform::AXRect;
    // The first screen loses 25 at the top, leaving 800 × 425 visible; the second begins at its
    // right edge and is visible in full.
    const std::vector<Screen> screens{screenAt(0, 0, 800, 450, 25), screenAt(800, 0, 1000, 800)};
    const std::optional<Screen> main = screens.front();
    // A window is cut to the visible frame of its screen: from 100, 50 only 700 × 375 remain of
    // 800 × 500. One lying wholly above 425 has no visible part and counts as no window, so the
    // main screen's visible frame is used. Without screens the window's frame is taken uncut, and
    // with neither there is no area.
    static const struct {
        const char* name;
        std::optional<Rect> near;
        bool withScreens;
        std::optional<Rect> area;
    } cases[] = {
        {"inside", Rect{{100, 50}, {400, 300}}, true, Rect{{100, 50}, {400, 300}}},
        {"past the top and right of its screen", Rect{{100, 50}, {800, 500}}, true,
         Rect{{100, 50}, {700, 375}}},
        {"on the second screen", Rect{{900, 100}, {300, 200}}, true, Rect{{900, 100}, {300, 200}}},
        {"only under the menu bar", Rect{{100, 430}, {200, 20}}, true, Rect{{0, 0}, {800, 425}}},
        {"on no screen", Rect{{-900, 100}, {300, 200}}, true, Rect{{0, 0}, {800, 425}}},
        {"no window", std::nullopt, true, Rect{{0, 0}, {800, 425}}},
        {"no window and no screen", std::nullopt, false, std::nullopt},
        {"a window but no screen", Rect{{100, 50}, {400, 300}}, false, Rect{{100, 50}, {400, 300}}},
    };
    for (const auto& c : cases) {
        // Screens and main screen are withheld together, so a case without screens has no fallback
        // frame either.
        EXPECT_EQ(HelpLayout::area(c.near, c.withScreens ? screens : std::vector<Screen>{},
                                   c.withScreens ? main : std::nullopt),
                  c.area)
            << c.name;
    }
}

} // namespace
} // namespace kestrova
