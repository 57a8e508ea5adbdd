/*
 * Checks that work given to the main queue from different threads runs on the main thread in
 * order, and that closing or destroying the queue drops what has not run. Work runs only while the
 * event loop turns, so a test can pile it up first and then let the loop run. The last test covers
 * the dispatcher, whose serial queues run work on other threads and whose close() shuts them
 * together with the main queue.
 */
#include "ui/ports/QtMainQueue.hpp"

#include "ui/ports/QtDispatch.hpp"

#include <QTest>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrova::ui {
namespace {

/// What ran, in order, and whether each ran on the main thread.
struct Runs {
    std::mutex mutex;
    std::vector<std::pair<int, bool>> ran;

    // The thread is noted when the work runs, not when it is made. The work refers to this object
    // and the queue without owning them, so both must outlive its run.
    platform::WorkQueue::Work mark(QtMainQueue& queue, int number) {
        return [this, &queue, number] {
            std::lock_guard lock(mutex);
            ran.emplace_back(number, queue.isMainThread());
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return ran.size();
    }
};

TEST(QtMainQueue, RunsWorkFromAnyThreadOnTheMainThreadInOrder) {
    QtMainQueue queue;
    Runs runs;
    // Handed over first but numbered last, as its delay puts it behind the rest. A delay of -1
    // second counts as none, so 3 follows 2. The main thread is blocked in join() until all are
    // handed over, so none can run early.
    queue.asyncAfter(Duration::seconds(0.05), runs.mark(queue, 4));
    queue.async(runs.mark(queue, 1));
    std::thread([&] {
        EXPECT_FALSE(queue.isMainThread());
        queue.async(runs.mark(queue, 2));
        queue.asyncAfter(Duration::seconds(-1), runs.mark(queue, 3));
    }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.count() == 4; }));
    EXPECT_EQ(runs.ran, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}, {4, true}}));
}

TEST(QtMainQueue, DropsPendingWorkWhenItGoes) {
    Runs runs;
    {
        QtMainQueue queue;
        // The loop does not turn inside this block, so both pieces are still pending when the
        // queue is destroyed.
        queue.async(runs.mark(queue, 1));
        queue.asyncAfter(Duration::seconds(0.01), runs.mark(queue, 2));
    }
    QTest::qWait(50);
    EXPECT_EQ(runs.count(), 0u);
}

TEST(QtMainQueue, ClosingDropsPendingWorkAndWorkHandedOverLater) {
    QtMainQueue queue;
    Runs runs;
    queue.asyncAfter(Duration::seconds(0.03), runs.mark(queue, 1));
    // The timer starts on the main thread; one already running is dropped too.
    QTest::qWait(1);
    // Still pending when the queue closes, whereas 3 and 4 come after that; the three kinds must
    // all be dropped.
    queue.async(runs.mark(queue, 2));
    queue.close();
    queue.async(runs.mark(queue, 3));
    queue.asyncAfter(Duration::seconds(0.01), runs.mark(queue, 4));
    QTest::qWait(50);
    EXPECT_EQ(runs.count(), 0u);
}

TEST(QtMainQueue, PendingWorkLetsGoOfWhatItHoldsAsSoonAsTheQueueGoesOrCloses) {
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closed" : "gone");
        auto held = std::make_shared<int>(0);
        const std::weak_ptr<int> watched = held;
        auto queue = std::make_unique<QtMainQueue>();
        queue->asyncAfter(Duration::seconds(60), [held] {});
        // The delayed work's timer starts on the main thread; work handed over after it waits.
        QCoreApplication::processEvents();
        // Moves the last outside reference into the work, so the two pending pieces are the only
        // owners. The weak pointer expires only when both have been destroyed.
        queue->async([held = std::move(held)] {});
        if (closing) {
            queue->close();
        } else {
            queue.reset();
        }
        EXPECT_TRUE(watched.expired()) << "a timer that never fires would keep it for the process's life";
    }
}

TEST(QtDispatch, ClosingWaitsForWorkUnderWayAndDropsTheRest) {
    QtDispatch dispatch;
    const auto queue = dispatch.makeSerialQueue("Kestrova.test", platform::QualityOfService::utility);
    std::atomic<int> ran = 0;
    std::atomic<bool> started = false;
    queue->async([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ran;
    });
    queue->async([&] { ++ran; });
    queue->asyncAfter(Duration::seconds(0.01), [&] { ++ran; });
    // Closing before the first piece has started could drop it too, and the count would then be 0
    // instead of 1.
    while (!started) {
        std::this_thread::yield();
    }
    dispatch.close();
    EXPECT_EQ(ran, 1);
    // On a closed queue sync() returns without running the work, so the count stays at 1.
    queue->sync([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    std::atomic<bool> mainRan = false;
    dispatch.mainQueue()->async([&] { mainRan = true; });
    QTest::qWait(20);
    EXPECT_FALSE(mainRan) << "the main queue closes with the serial queues";
}

} // namespace
} // namespace kestrova::ui
