#include "platform/dispatch/TimedWorkList.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace kestrova::platform {
namespace {

TEST(TimedWorkList, GivesWorkInTimeOrderAndEqualTimesInTheOrderAdded) {
    TimedWorkList list;
    std::vector<int> order;
    auto note = [&](int step) { return [&order, step] { order.push_back(step); }; };
    list.add(10, 2.0, note(1));
    list.add(10, 1.0, note(2));
    list.add(10, 0, note(3));
    list.add(10, -5, note(4));           // a past delay is no delay
    list.add(10, std::nan(""), note(5)); // and so is one that is not a number
    list.add(11, 0, note(6));            // the same due time as note 2, added later

    EXPECT_EQ(list.nextDue(), 10.0);
    EXPECT_FALSE(list.takeDue(9.99));
    while (auto work = list.takeDue(12.0)) {
        work();
    }
    EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 2, 6, 1}));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.nextDue(), std::nullopt);
}

} // namespace
} // namespace kestrova::platform
