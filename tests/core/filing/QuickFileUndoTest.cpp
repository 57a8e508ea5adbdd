/*
 * Checks how many times undo is pressed for a remembered step count, and which Commands let that
 * count stand.
 */
#include "core/filing/QuickFileUndo.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// A missing count and counts below two, even -3, give one press; from two on the count is used as
// it is. The -99 only labels the row without a count in a failure message.
TEST(QuickFileUndo, PressesTheRememberedStepsFromTwoOn) {
    const struct {
        std::optional<int> steps;
        int presses;
    } cases[] = {{std::nullopt, 1}, {-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto& testCase : cases) {
        EXPECT_EQ(QuickFileUndo::presses(testCase.steps), testCase.presses) << testCase.steps.value_or(-99);
    }
}

TEST(QuickFileUndo, OnlyCommandsThatLeaveMailAloneKeepTheSteps) {
    const struct {
        Command command;
        bool keeps;
    } cases[] = {
        {Command::next, true},     {Command::search, true},     {Command::goToInbox, true},
        {Command::showHelp, true}, {Command::selectAll, true},  {Command::openMessage, true},
        {Command::archive, false}, {Command::reply, false},     {Command::undo, false},
        {Command::send, false},    {Command::quickFile, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(QuickFileUndo::keepsSteps(testCase.command), testCase.keeps) << rawValue(testCase.command);
    }
    EXPECT_EQ(QuickFileUndo::partialToast, "Undid part of it; press z again");
}

} // namespace
} // namespace kestrova
