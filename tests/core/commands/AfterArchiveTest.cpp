/*
 * Tests the arithmetic that corrects the selection after messages leave the list. A ListState
 * holds a row count and the selected rows, and each case gives the state before and after the
 * archive. rowToSelect covers a list left without a selection, move covers one where Mail chose a
 * row itself, and fix picks between the two. An empty result means that the selection is left as
 * it is.
 */
#include "core/commands/AfterArchive.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace kestrova {
namespace {

using Move = AfterArchiveMove;
constexpr auto unknown = std::nullopt;
constexpr auto newestFirst = DateSort::newestFirst;
constexpr auto oldestFirst = DateSort::oldestFirst;

TEST(AfterArchiveTest, AppliesOnlyWhenMailSelectsTheNextRow) {
    EXPECT_TRUE(AfterArchiveRepair::appliesTo(Command::archive, false, false));
    EXPECT_FALSE(AfterArchiveRepair::appliesTo(Command::archiveThenPrevious, false, false));
    // For replyLater the first flag decides: the second one alone is not enough. For copyTo even
    // both flags change nothing.
    EXPECT_FALSE(AfterArchiveRepair::appliesTo(Command::replyLater, false, true));
    EXPECT_TRUE(AfterArchiveRepair::appliesTo(Command::replyLater, true, false));
    EXPECT_FALSE(AfterArchiveRepair::appliesTo(Command::copyTo, true, true));
}

TEST(AfterArchiveTest, ChoicesAreStoredByName) {
    EXPECT_EQ(fromRawValue<AfterArchive>("older"), AfterArchive::older);
    EXPECT_EQ(fromRawValue<AfterArchive>("newer"), AfterArchive::newer);
    // The spelling has to match exactly, capitals included; anything else gives no value.
    EXPECT_EQ(fromRawValue<AfterArchive>("Older"), std::nullopt);
}

struct RowCase {
    const char* what;
    AfterArchive choice;
    std::optional<DateSort> sort;
    ListState before;
    ListState after;
    std::optional<int> row;
};

TEST(AfterArchiveTest, RowToSelectPrefersTheWantedNeighbourThenTheOther) {
    // Rows 3 and 4 leave a list of 10, so 8 remain. The old row 5 moves up to row 3 and is now the
    // neighbour below, while row 2 stays the one above. The rows are given out of order on
    // purpose, as their order must not matter.
    const ListState threeAndFour{10, {4, 3}};
    const ListState eightLeft{8, {}};
    // With newest first, older lies below and newer above; oldest first swaps them, and an unknown
    // sort takes the row below for either choice. After rows 8 and 9 go, row 8 no longer exists
    // and 7 is used. Rows {3, 3} count once, so 10 - 1 = 9 fits. In the extreme case the counts
    // agree, but the row above would be the smallest int minus 1, which overflows.
    const RowCase cases[] = {
        {"older below", AfterArchive::older, newestFirst, threeAndFour, eightLeft, 3},
        {"newer above", AfterArchive::newer, newestFirst, threeAndFour, eightLeft, 2},
        {"older above", AfterArchive::older, oldestFirst, threeAndFour, eightLeft, 2},
        {"newer below", AfterArchive::newer, oldestFirst, threeAndFour, eightLeft, 3},
        {"unknown sort, older", AfterArchive::older, unknown, threeAndFour, eightLeft, 3},
        {"unknown sort, newer", AfterArchive::newer, unknown, threeAndFour, eightLeft, 3},
        {"last rows: fallback above", AfterArchive::older, newestFirst, {10, {8, 9}}, eightLeft, 7},
        {"first row: fallback below", AfterArchive::newer, newestFirst, {10, {0}}, {9, {}}, 0},
        {"a row counted twice is one row", AfterArchive::older, newestFirst, {10, {3, 3}}, {9, {}}, 3},
        {"nothing selected before", AfterArchive::older, newestFirst, {10, {}}, {10, {}}, std::nullopt},
        {"other rows changed too", AfterArchive::older, newestFirst, threeAndFour, {9, {}}, std::nullopt},
        {"Mail selected a row", AfterArchive::older, newestFirst, threeAndFour, {8, {3}}, std::nullopt},
        {"list emptied", AfterArchive::older, newestFirst, {2, {0, 1}}, {0, {}}, std::nullopt},
        {"extreme indices",
         AfterArchive::newer,
         newestFirst,
         {std::numeric_limits<int>::max(), {std::numeric_limits<int>::min()}},
         {std::numeric_limits<int>::max() - 1, {}},
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(
            AfterArchiveRepair::rowToSelect(testCase.choice, testCase.sort, testCase.before, testCase.after),
            testCase.row)
            << testCase.what;
    }
}

// Here `after` normally holds the row Mail selected, and `move` is the single step from it to the
// wanted row.
struct MoveCase {
    const char* what;
    AfterArchive choice;
    std::optional<DateSort> sort;
    ListState before;
    ListState after;
    std::optional<Move> move;
};

TEST(AfterArchiveTest, MoveStepsOntoTheWantedRowFromMailsChoice) {
    const ListState threeAndFour{10, {3, 4}};
    // With rows 3 and 4 gone, older in a newest-first list is row 3: from Mail's row 2 that is one
    // step down, and from row 5 it is too far for a single step. Newer is row 2, one step up from
    // row 3. Rows at the edges are refused: after 8 and 9 go the wanted row is 8, but the last is
    // 7.
    const MoveCase cases[] = {
        {"Mail chose the row above", AfterArchive::older, newestFirst, threeAndFour, {8, {2}}, Move::down},
        {"Mail chose the wanted row", AfterArchive::older, newestFirst, threeAndFour, {8, {3}}, std::nullopt},
        {"Mail chose the row below", AfterArchive::newer, newestFirst, threeAndFour, {8, {3}}, Move::up},
        {"oldest first turns it round", AfterArchive::older, oldestFirst, threeAndFour, {8, {3}}, Move::up},
        {"two rows away", AfterArchive::older, newestFirst, threeAndFour, {8, {5}}, std::nullopt},
        {"sort unknown", AfterArchive::older, unknown, threeAndFour, {8, {2}}, std::nullopt},
        {"not one block", AfterArchive::older, newestFirst, {10, {3, 5}}, {8, {2}}, std::nullopt},
        {"other rows changed too", AfterArchive::older, newestFirst, threeAndFour, {7, {2}}, std::nullopt},
        {"two rows selected after",
         AfterArchive::older,
         newestFirst,
         threeAndFour,
         {8, {2, 3}},
         std::nullopt},
        {"wanted row off the end", AfterArchive::older, newestFirst, {10, {8, 9}}, {8, {7}}, std::nullopt},
        {"wanted row above the top", AfterArchive::newer, newestFirst, {10, {0}}, {9, {0}}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(AfterArchiveRepair::move(testCase.choice, testCase.sort, testCase.before, testCase.after),
                  testCase.move)
            << testCase.what;
    }
}

TEST(AfterArchiveTest, FixStepsWhenMailSelectedAndSelectsWhenItDidNot) {
    const ListState before{10, {3, 4}};
    EXPECT_EQ(AfterArchiveRepair::fix(AfterArchive::older, newestFirst, before, {8, {2}}),
              AfterArchiveFix::step(Move::down));
    EXPECT_EQ(AfterArchiveRepair::fix(AfterArchive::older, newestFirst, before, {8, {3}}), std::nullopt);
    // An unknown sort still allows a selection when Mail made none, although it rules out a step.
    // With 9 rows left instead of 8, the change does not match the two archived rows and nothing
    // is done.
    EXPECT_EQ(AfterArchiveRepair::fix(AfterArchive::newer, unknown, before, {8, {}}),
              AfterArchiveFix::select(3));
    EXPECT_EQ(AfterArchiveRepair::fix(AfterArchive::newer, unknown, before, {9, {}}), std::nullopt);
}

} // namespace
} // namespace kestrova
