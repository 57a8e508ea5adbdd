/*
 * Checks the queues that run on real threads. A serial queue has a thread of its own that takes
 * work in order, and sync blocks the caller until its work has run there, which also lets the test
 * read plain variables without a lock. The main queue's work runs on the thread that calls run on
 * the main loop, until something calls quit. Order and thread ids are checked rather than exact
 * times, because the delays here are real.
 */
#include "platform/dispatch/ThreadDispatch.hpp"

#include "platform/dispatch/ThreadSerialQueue.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrova::platform {
namespace {

TEST(ThreadSerialQueue, RunsWorkInOrderOffTheCallingThreadAndSyncWaitsForIt) {
    ThreadDispatch dispatch;
    std::shared_ptr<SerialQueue> queue =
        dispatch.makeSerialQueue("Kestrova.actions", QualityOfService::userInitiated);
    EXPECT_EQ(queue->label(), "Kestrova.actions");
    EXPECT_EQ(queue->qualityOfService(), QualityOfService::userInitiated);

    std::vector<int> order; // touched only by the queue's thread until sync returns
    std::thread::id worker;
    for (int step = 0; step < 100; ++step) {
        // The step is captured by value because the loop goes on changing it while the queue
        // works.
        queue->async([&, step] {
            order.push_back(step);
            worker = std::this_thread::get_id();
        });
    }
    // Queued behind the hundred pieces above, so 100 lands last, and once this returns the vector
    // is complete.
    queue->sync([&] { order.push_back(100); });

    ASSERT_EQ(order.size(), 101u);
    for (int step = 0; step <= 100; ++step) {
        EXPECT_EQ(order[static_cast<std::size_t>(step)], step);
    }
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(ThreadSerialQueue, DelayedWorkAndTimersRunOnTheQueue) {
    ThreadSerialQueue queue("Kestrova.picks", QualityOfService::userInitiated);
    std::promise<std::thread::id> delayedRan;
    queue.asyncAfter(Duration::seconds(0.001), [&] { delayedRan.set_value(std::this_thread::get_id()); });

    std::promise<void> thirdTick;
    int ticks = 0; // read and written by the queue's thread only
    RepeatingTimer timer = queue.scheduleRepeating(Duration::seconds(0.001), Duration::seconds(0.001), [&] {
        // Tests for exactly 3 because the timer may tick again before it is stopped, and setting a
        // promise twice throws.
        if (++ticks == 3) {
            thirdTick.set_value();
        }
    });
    thirdTick.get_future().wait();
    timer.invalidate();

    std::thread::id worker;
    // Work given to sync runs on the queue's thread, not the caller's, so this yields the id that
    // the delayed work must match.
    queue.sync([&] { worker = std::this_thread::get_id(); });
    EXPECT_EQ(delayedRan.get_future().get(), worker);
    int ticksAfterStop = 0;
    // Reading the count on the queue keeps it to a single thread. It may be above 3, as further
    // ticks can come in before invalidate.
    queue.sync([&] { ticksAfterStop = ticks; });
    queue.asyncAfter(Duration::seconds(0.005), [] {});
    queue.sync([] {});
    EXPECT_GE(ticksAfterStop, 3);
}

TEST(ThreadSerialQueue, DestructionRunsTheWorkDueAndDropsWorkNotYetDue) {
    std::atomic<int> ran = 0;
    std::atomic<bool> lateRan = false;
    {
        ThreadSerialQueue queue("Kestrova.selfCheck", QualityOfService::utility);
        // Keeps the thread busy so that the ten pieces below are likely still waiting when the
        // queue is destroyed.
        queue.async([&] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        for (int step = 0; step < 10; ++step) {
            queue.async([&] { ++ran; });
        }
        // Due in an hour; the destructor must drop it instead of waiting for it.
        queue.asyncAfter(Duration::seconds(3600), [&] { lateRan = true; });
    }
    EXPECT_EQ(ran, 10);
    EXPECT_FALSE(lateRan);
}

TEST(ThreadSerialQueue, OwnWorkMayLetGoOfTheLastReference) {
    // Tells when the work, and with it the queue, has been let go.
    struct Signal {
        explicit Signal(std::promise<void>& released) : released(released) {}
        ~Signal() { released.set_value(); }
        std::promise<void>& released;
    };
    std::promise<void> released;
    auto queue = std::make_shared<ThreadSerialQueue>("Kestrova.picks", QualityOfService::userInitiated);
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    // The work owns the queue it runs on. The signal is held by a shared pointer, so copies of the
    // work share it and its destructor sets the promise just once. Waiting on started holds the
    // work back until the test has given up its own reference.
    queue->async([queue, started, signal = std::make_shared<Signal>(released)] { started.wait(); });
    queue.reset(); // the work now holds the queue's last reference
    go.set_value();
    // A queue that joined its own thread here would never let go; the wait only guards against a hang.
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST(RunLoopMainQueue, RunsWorkFromAnyThreadOnTheMainThreadUntilQuit) {
    ThreadDispatch dispatch;
    std::shared_ptr<MainQueue> main = dispatch.mainQueue();
    std::shared_ptr<SerialQueue> queue =
        dispatch.makeSerialQueue("Kestrova.actions", QualityOfService::userInitiated);
    EXPECT_TRUE(main->isMainThread());

    std::vector<std::string> seen;
    // The work holds main by value, while seen and dispatch are used by reference; they outlive it
    // because run returns only after quit.
    queue->async([&, main] {
        const bool mainThreadOnQueue = main->isMainThread();
        // The answer from the queue's thread is passed on by value, since that local is gone by
        // the time this runs. All changes to seen happen on the main thread, so it needs no lock.
        main->async([&, main, mainThreadOnQueue] {
            seen.push_back(mainThreadOnQueue ? "queue on main" : "queue off main");
            seen.push_back(main->isMainThread() ? "result on main" : "result off main");
            main->asyncAfter(Duration::seconds(0.001), [&, main] {
                seen.push_back("later");
                dispatch.mainLoop().quit();
            });
        });
    });
    // Blocks here and runs the main queue's work until the delayed step calls quit, so all three
    // entries are present afterwards.
    dispatch.mainLoop().run();
    EXPECT_EQ(seen, (std::vector<std::string>{"queue off main", "result on main", "later"}));
}

} // namespace
} // namespace kestrova::platform
