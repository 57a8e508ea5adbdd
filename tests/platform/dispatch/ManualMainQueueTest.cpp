/*
 * Checks the hand-driven queues, on which work runs only when the test asks for it. Work from
 * async waits for runPending, while delayed work and timers wait for advance, which moves the
 * queue's own clock by a number of seconds. Both calls return how many pieces of work they ran, so
 * the tests compare counts as well as order. No real time has to pass for a delay, which makes the
 * due times exact.
 */
#include "platform/dispatch/ManualMainQueue.hpp"

#include "platform/dispatch/ManualSerialQueue.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

namespace kestrova::platform {
namespace {

// Asks the queue from a second thread. The join comes before the read, so the plain bool needs no
// lock, and it starts as true so that a false can only come from the queue.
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
    EXPECT_EQ(queue.label(), "main");

    // Names the other thread as the main one, after which the creator no longer counts as such.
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
    // Only two are pending, since the third is added when the second runs; runPending then still
    // counts it and returns 3.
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
    // The other thread may add its work before or during this wait, and both must end it. Waiting
    // does not run the work, so runPending still finds it.
    EXPECT_TRUE(queue.waitForWork(std::chrono::seconds(10)));
    other.join();
    EXPECT_EQ(queue.runPending(), 1u);
}

TEST(ManualMainQueue, DelayedWorkWaitsForItsTimeAndRunsInTimeOrder) {
    ManualMainQueue queue;
    std::vector<int> order;
    queue.asyncAfter(Duration::seconds(0.5), [&] {
        order.push_back(2);
        queue.asyncAfter(Duration::seconds(0.25),
                         [&] { order.push_back(4); }); // due at 0.75, inside the same advance
    });
    queue.asyncAfter(Duration::seconds(0.1), [&] { order.push_back(1); });
    queue.asyncAfter(Duration::seconds(0.5), [&] { order.push_back(3); });
    queue.asyncAfter(Duration::seconds(2.0), [&] { order.push_back(5); });

    // Running pending work does not move the clock, so nothing is due yet.
    EXPECT_EQ(queue.runPending(), 0u);
    // The clock goes from 0 to 1.0 and passes 0.1, 0.5, 0.5 and 0.75, which makes four. The two at
    // 0.5 run in the order they were added.
    EXPECT_EQ(queue.advance(1.0), 4u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    // The clock now stands at exactly 2.0, and work due at that very moment runs.
    EXPECT_EQ(queue.advance(1.0), 1u);
    EXPECT_EQ(order.back(), 5);
}

TEST(ManualMainQueue, TimersTickEveryIntervalUntilStopped) {
    ManualMainQueue queue;
    int ticks = 0;
    RepeatingTimer timer =
        queue.scheduleRepeating(Duration::seconds(5.0), Duration::seconds(1.0), [&] { ++ticks; });
    ASSERT_TRUE(timer.isValid());
    queue.advance(4.9);
    EXPECT_EQ(ticks, 0);
    // The clock goes from 4.9 to 15.1, so a single advance covers the ticks at 5, 10 and 15.
    queue.advance(10.2);
    EXPECT_EQ(ticks, 3);

    timer.invalidate();
    queue.advance(20);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isValid());
}

TEST(ManualMainQueue, ATickMayStopItsOwnTimerAndADeadHandleStopsIt) {
    ManualMainQueue queue;
    // Declared first so that the tick can reach its own handle.
    RepeatingTimer timer;
    int ticks = 0;
    timer = queue.scheduleRepeating(Duration::seconds(1.0), Duration::seconds(0), [&] {
        if (++ticks == 2) {
            timer.invalidate();
        }
    });
    // Ten seconds would hold ten ticks, but the second one ends the timer.
    queue.advance(10);
    EXPECT_EQ(ticks, 2);

    int dropped = 0;
    {
        // The handle is destroyed at the end of the block, before its first tick is due, and takes
        // the timer with it.
        RepeatingTimer gone =
            queue.scheduleRepeating(Duration::seconds(1.0), Duration::seconds(0), [&] { ++dropped; });
    }
    queue.advance(10);
    EXPECT_EQ(dropped, 0);
}

TEST(ManualMainQueue, AnIntervalThatIsNoSpanGivesATimerThatNeverFires) {
    ManualMainQueue queue;
    int ticks = 0;
    for (double interval : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        RepeatingTimer timer =
            queue.scheduleRepeating(Duration::seconds(interval), Duration(), [&] { ++ticks; });
        EXPECT_FALSE(timer.isValid()) << interval;
    }
    queue.advance(100);
    EXPECT_EQ(ticks, 0);
    // A refused timer must leave nothing behind in the queue.
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(ManualSerialQueue, SyncRunsTheWorkDueBeforeIt) {
    ManualSerialQueue queue("Kestrova.test", QualityOfService::utility);
    std::vector<int> order;
    queue.async([&] { order.push_back(1); });
    queue.asyncAfter(Duration::seconds(1.0), [&] { order.push_back(3); });
    // First runs the work already due, then its own. It does not move the clock, so the piece due
    // after one second stays pending.
    queue.sync([&] { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.label(), "Kestrova.test");
    EXPECT_EQ(queue.qualityOfService(), QualityOfService::utility);
    EXPECT_EQ(queue.pendingCount(), 1u);
}

} // namespace
} // namespace kestrova::platform
