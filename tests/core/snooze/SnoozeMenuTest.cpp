/*
 * Checks which rows the snooze menu offers for a typed text. An empty text lists the presets, a
 * text that parses as a time gives one row with that moment, and other text filters the presets by
 * title or ends in a row saying it cannot be read. Rows are turned into short texts, so a case can
 * compare a whole menu at once. Fixed clocks keep the times steady.
 */
#include "core/snooze/SnoozeMenu.hpp"

#include "support/core/snooze/SnoozeClocks.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using testing::newYorkAt;
using ID = SnoozePresetID;
using Positions = std::vector<std::size_t>;

/// A row as a short text: title, highlights and detail.
std::string shown(const SnoozeRow& row) {
    std::string text = row.title + " [";
    for (const std::size_t position : row.highlights) {
        // The last position is recognised by its value, so the positions must differ for the
        // spaces to come out right.
        text += std::to_string(position) + (position == row.highlights.back() ? "" : " ");
    }
    return text + "] " + row.detail;
}

std::vector<std::string> shown(const SnoozeMenu& menu) {
    std::vector<std::string> rows;
    for (const auto& row : menu.rows()) {
        rows.push_back(shown(row));
    }
    return rows;
}

// Wednesday 6 March 2024, 14:15 in New York.
TEST(SnoozeMenuTest, RowsForTypedText) {
    const SnoozeClock clock = newYorkAt(2024, 3, 6, 14, 15);
    // Highlights count characters of the title from 0, and a match has to start at a word: "t"
    // marks position 6 of "Later today", not the t inside "Later", and "eek" does not find "week".
    // Case, accents and outer spaces are ignored. A readable time such as "tomorrow" replaces the
    // presets, even where it equals a title.
    const struct {
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        {"",
         {"Later today [] 6:00\u202FPM", "Tomorrow [] Thu 8:00\u202FAM", "This weekend [] Sat 8:00\u202FAM",
          "Next week [] Mon 8:00\u202FAM", "Pick date & time\u2026 [] "}},
        {"t",
         {"Later today [6] 6:00\u202FPM", "Tomorrow [0] Thu 8:00\u202FAM",
          "This weekend [0] Sat 8:00\u202FAM", "Pick date & time\u2026 [12] "}},
        {"  T ",
         {"Later today [6] 6:00\u202FPM", "Tomorrow [0] Thu 8:00\u202FAM",
          "This weekend [0] Sat 8:00\u202FAM", "Pick date & time\u2026 [12] "}},
        {"next w", {"Next week [0 1 2 3 4 5] Mon 8:00\u202FAM"}},
        {"n\u00C9xt W\u00E9", {"Next week [0 1 2 3 4 5 6] Mon 8:00\u202FAM"}},
        {"week", {"This weekend [5 6 7 8] Sat 8:00\u202FAM", "Next week [5 6 7 8] Mon 8:00\u202FAM"}},
        {"time", {"Pick date & time\u2026 [12 13 14 15] "}},
        {"pick", {"Pick date & time\u2026 [0 1 2 3] "}},
        {"tomorrow", {"Thu, Mar 7, 8:00\u202FAM [] "}},
        {"2h", {"Wed, Mar 6, 4:15\u202FPM [] "}},
        {"sat", {"Sat, Mar 9, 8:00\u202FAM [] "}},
        {"eek", {"Cannot parse input [] "}},
        {"xyz", {"Cannot parse input [] "}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(shown(SnoozeMenu(testCase.text, clock)), testCase.rows) << testCase.text;
    }
}

TEST(SnoozeMenuTest, KindsMomentsAndTheFirstHighlight) {
    const SnoozeClock clock = newYorkAt(2024, 3, 6, 14, 15);
    const SnoozeMenu parsed("2h", clock);
    EXPECT_EQ(parsed.rows().front().kind, SnoozeRow::Kind(SnoozeRow::Parsed{}));
    // Two hours are 7200 seconds, and the clock stands on a full minute, so nothing is rounded up.
    EXPECT_EQ(parsed.rows().front().date, clock.now() + 7200);
    EXPECT_EQ(parsed.highlight(), 0U);

    const SnoozeMenu pick("pick", clock);
    EXPECT_EQ(pick.rows().front().kind, SnoozeRow::Kind(SnoozeRow::Preset{ID::pickDateTime}));
    // This row has no moment of its own, yet it can be selected; a missing date therefore does not
    // mark a row as unusable.
    EXPECT_EQ(pick.rows().front().date, std::nullopt);
    EXPECT_TRUE(pick.rows().front().isSelectable());

    const SnoozeMenu unreadable("xyz", clock);
    // Stops the test on a wrong count, since front() on an empty list is undefined.
    ASSERT_EQ(unreadable.rows().size(), 1U);
    EXPECT_EQ(unreadable.rows().front(),
              (SnoozeRow{SnoozeRow::Unreadable{}, "Cannot parse input", "", std::nullopt, {}}));
    EXPECT_FALSE(unreadable.rows().front().isSelectable());
    // With no selectable row there is nothing to highlight.
    EXPECT_EQ(unreadable.highlight(), std::nullopt);
}

TEST(SnoozeMenuTest, ShowsTimesInTheClocksLocale) {
    const SnoozeClock berlin = testing::clockAt("Europe/Berlin", "de_DE", 2024, 3, 6, 14, 15);
    const SnoozeMenu menu("", berlin);
    // The zone and locale come from the clock: 24-hour times and a German weekday.
    EXPECT_EQ(menu.rows()[0].detail, "18:00");
    EXPECT_EQ(menu.rows()[1].detail, "Do., 08:00");
}

TEST(SnoozeMenuTest, FirstRowOfAKindFindsTheRowInARebuiltMenu) {
    const SnoozeClock clock = newYorkAt(2024, 3, 6, 14, 15);
    const SnoozeRow::Kind nextWeek = SnoozeRow::Preset{ID::nextWeek};
    const SnoozeRow::Kind parsed = SnoozeRow::Parsed{};
    // Presets are told apart by their ID, so the result is the place of this very preset: fourth
    // in the full menu, first once "next" has filtered out the others.
    EXPECT_EQ(SnoozeMenu("", clock).firstRow(nextWeek), 3U);
    EXPECT_EQ(SnoozeMenu("next", clock).firstRow(nextWeek), 0U);
    EXPECT_EQ(SnoozeMenu("next", clock).firstRow(SnoozeRow::Preset{ID::tomorrow}), std::nullopt);
    EXPECT_EQ(SnoozeMenu("2h", clock).firstRow(parsed), 0U);
    // A menu of filtered presets has no parsed row, so the search gives none instead of a default
    // position.
    EXPECT_EQ(SnoozeMenu("t", clock).firstRow(parsed), std::nullopt);
    // Later today is gone once the evening is late.
    EXPECT_EQ(SnoozeMenu("", newYorkAt(2024, 3, 6, 21, 0)).firstRow(SnoozeRow::Preset{ID::laterToday}),
              std::nullopt);
}

} // namespace
} // namespace kestrova
