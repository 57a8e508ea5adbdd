#include "platform/dispatch/ManualMainQueue.hpp"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace kestrova::platform {
namespace {

bool answerOnAnotherThread(const MainQueue& queue) {
    bool answer = true;
    std::thread other([&] { answer = queue.isMainThread(); });
    other.join();
    return answer;
}

TEST(ManualMainQueue, TheMainThreadIsTheCreatorUnlessNamedOtherwise) {
    ManualMainQueue queue;
    EXPECT_TRUE(queue.isMainThread());
    EXPECT_FALSE(answerOnAnotherThread(queue));

    std::thread other([&] { queue.setMainThread(std::this_thread::get_id()); });
    other.join();
    EXPECT_FALSE(queue.isMainThread());
}

TEST(ManualMainQueue, WorkWaitsForTheTestAndRunsInOrderOnItsThread) {
    ManualMainQueue queue;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    auto note = [&](int step) {
        order.push_back(step);
        threads.push_back(std::this_thread::get_id());
    };
    std::thread other([&] {
        queue.async([&] { note(1); });
        queue.async([&] {
            note(2);
            queue.async([&] { note(3); }); // queued while running: runs in the same turn
        });
    });
    other.join();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(queue.pendingCount(), 2u);

    EXPECT_EQ(queue.runPending(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    EXPECT_EQ(queue.runPending(), 0u);
}

TEST(ManualMainQueue, WaitingForWorkEndsWhenWorkArrivesOrTimesOut) {
    ManualMainQueue queue;
    EXPECT_FALSE(queue.waitForWork(std::chrono::milliseconds(1)));

    std::thread other([&] { queue.async([] {}); });
    EXPECT_TRUE(queue.waitForWork(std::chrono::seconds(10)));
    other.join();
    EXPECT_EQ(queue.runPending(), 1u);
}

} // namespace
} // namespace kestrova::platform
