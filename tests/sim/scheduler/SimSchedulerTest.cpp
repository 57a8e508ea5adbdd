/*
 * Checks a scheduler that runs queues, timers and sleeps in virtual time on one thread, and that
 * code written for it also runs on real threads. Scenario holds such worker code and Trace records
 * what it did; the same pair is driven once by SimScheduler and once by ThreadDispatch with the
 * system clock. Work handed to a queue waits until a driver such as runUntilIdle, runUntil or
 * step, or a sleep or sync, lets it run. The remaining tests pin down that order, the thread
 * identity seen by tasks, and the faults reported for calls that would block for ever.
 */
#include "sim/scheduler/SimScheduler.hpp"

#include "core/support/CountedMutex.hpp"
#include "platform/clock/SystemClock.hpp"
#include "platform/dispatch/ThreadDispatch.hpp"

#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace kestrova::sim {
namespace {

using platform::AbsoluteTime;
using platform::QualityOfService;
using ::testing::ElementsAre;

// One recorded event. Equality compares the time exactly, which works only because Trace rounds it
// first.
struct Line {
    double time;
    std::string what;
    bool operator==(const Line&) const = default;
};

// GoogleTest finds this by its name and argument type, so it has to stay in the namespace of Line.
// Failed comparisons then show readable text instead of raw bytes.
void PrintTo(const Line& line, std::ostream* out) {
    *out << line.time << " " << line.what;
}

/// What a scenario saw, from any thread, with the time on the scenario's clock.
class Trace {
public:
    // Times count from the moment the trace is made, so make it just before the scenario starts.
    // The clock is kept by reference and must outlive the trace.
    explicit Trace(platform::Clock& clock) : clock_(clock), start_(clock.now()) {}

    void add(std::string what) {
        // Rounded to the millisecond so that virtual times compare exactly.
        const double time = std::round((clock_.now() - start_) * 1000) / 1000;
        // The time was read before the lock is taken, so on real threads two lines may be stored
        // in another order than their times. The test on real queues relies on neither.
        std::lock_guard lock(mutex_);
        lines_.push_back(Line{time, std::move(what)});
    }
    // Returns a copy made under the lock, so the caller can go through it while other threads
    // still add lines.
    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    platform::Clock& clock_;
    const AbsoluteTime start_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

/// Worker code as the engine writes it: two serial queues that sleep and hand work on, delayed
/// main-queue work and a main-queue timer, ending with a result on the main queue.
struct Scenario {
    // The queued work captures this and uses these members, so the scenario must stay where it is
    // until that work has run.
    std::shared_ptr<platform::MainQueue> main;
    std::shared_ptr<platform::SerialQueue> actions;
    std::shared_ptr<platform::SerialQueue> picks;
    platform::RepeatingTimer timer;
    /// Queues whose last event is still to come; main thread only.
    int running = 2;

    /// `done` runs on the main queue once both queues have reported their last event.
    void start(platform::Dispatch& dispatch, platform::Clock& clock, Trace& trace,
               std::function<void()> done) {
        main = dispatch.mainQueue();
        actions = dispatch.makeSerialQueue("Kestrova.actions", QualityOfService::userInitiated);
        picks = dispatch.makeSerialQueue("Kestrova.picks", QualityOfService::userInitiated);
        timer = main->scheduleRepeating(Duration::seconds(0.05), Duration::seconds(0.01),
                                        [&trace] { trace.add("tick"); });
        // Called from either queue, but the count goes down only in main-queue work, so it needs
        // no lock. The callback is copied along because start() returns long before it is needed.
        auto ended = [this, done] {
            main->async([this, done] {
                if (--running == 0) {
                    done();
                }
            });
        };
        actions->async([this, &clock, &trace, ended] {
            trace.add("actions start");
            // The sleep holds up only this queue. On the scheduler the other queues' work runs
            // nested inside this call until 0.1 s have passed.
            clock.sleep(0.1);
            trace.add("actions woke");
            main->async([this, &trace, ended] {
                trace.add("actions result on main");
                // Stopped on the main queue, where it also fires, so no tick can follow this line.
                // The ticks expected are therefore those at 0.05 and 0.1.
                timer.invalidate();
                ended();
            });
        });
        picks->async([this, &clock, &trace, ended] {
            trace.add("picks start");
            clock.sleep(0.03);
            trace.add("picks woke");
            // Added to the same serial queue, so it cannot start before this task has ended. The
            // delay counts from the wake at 0.03, which gives 0.07.
            picks->asyncAfter(Duration::seconds(0.04), [&trace, ended] {
                trace.add("picks later");
                ended();
            });
        });
        main->asyncAfter(Duration::seconds(0.02), [&trace] { trace.add("main delayed"); });
    }
};

std::vector<Line> runScenarioOnTheScheduler() {
    SimScheduler scheduler;
    Trace trace(scheduler);
    Scenario scenario;
    // No callback is needed to end the run, because runUntilIdle returns by itself when no work is
    // left.
    scenario.start(scheduler, scheduler, trace, [] {});
    scheduler.runUntilIdle();
    return trace.lines();
}

TEST(SimScheduler, RunsQueuesThatSleepInTimeOrderTheSameWayEveryTime) {
    const std::vector<Line> lines = runScenarioOnTheScheduler();
    // Three events share the time 0.1. The tick that is due runs before the sleeping task returns,
    // and the result comes last because that task hands it over only after waking.
    EXPECT_THAT(lines, ElementsAre(Line{0, "actions start"}, Line{0, "picks start"},
                                   Line{0.02, "main delayed"}, Line{0.03, "picks woke"}, Line{0.05, "tick"},
                                   Line{0.07, "picks later"}, Line{0.1, "tick"}, Line{0.1, "actions woke"},
                                   Line{0.1, "actions result on main"}));
    // A second run with a new scheduler must give the same lines with the same times, so the order
    // depends on nothing outside the scheduler.
    EXPECT_EQ(runScenarioOnTheScheduler(), lines);
}

TEST(SimScheduler, TheSameWorkerCodeRunsOnTheRealQueues) {
    platform::SystemClock clock;
    platform::ThreadDispatch dispatch;
    Trace trace(clock);
    {
        // The inner scope releases the scenario's queues and timer before the trace is read. The
        // callback ends the main loop, without which run() would not return.
        Scenario scenario;
        scenario.start(dispatch, clock, trace, [&] { dispatch.mainLoop().quit(); });
        dispatch.mainLoop().run();
    }
    std::vector<std::string> seen;
    for (const Line& line : trace.lines()) {
        // How many ticks fit in depends on real timing, so they are left out.
        if (line.what != "tick") {
            seen.push_back(line.what);
        }
    }
    // Only each queue's own order is certain on threads.
    auto position = [&](const std::string& what) {
        // Gives the index of the first match. A missing entry would give the size of the list, so
        // the full set of entries is checked first.
        return std::find(seen.begin(), seen.end(), what) - seen.begin();
    };
    EXPECT_THAT(seen,
                ::testing::UnorderedElementsAre("actions start", "picks start", "main delayed", "picks woke",
                                                "picks later", "actions woke", "actions result on main"));
    // Only these pairs are compared because in each the first event hands over the work that
    // records the second.
    EXPECT_LT(position("actions woke"), position("actions result on main"));
    EXPECT_LT(position("picks woke"), position("picks later"));
}

TEST(SimScheduler, TheMainThreadIsTheTopLevelAndMainQueueWork) {
    SimScheduler scheduler;
    auto main = scheduler.mainQueue();
    auto actions = scheduler.makeSerialQueue("Kestrova.actions", QualityOfService::userInitiated);
    std::vector<std::string> seen;
    // Records both the queue label and the main-thread answer, as the two have to agree even when
    // one task runs nested inside another.
    auto note = [&](const std::string& where) {
        seen.push_back(where + ": " + scheduler.currentQueueLabel() +
                       (main->isMainThread() ? " main" : " not main"));
    };
    note("top");
    actions->async([&] {
        note("actions");
        scheduler.sleep(1); // main-queue work runs nested meanwhile
        note("actions after sleep");
    });
    // Handed over after the actions task, so that task starts first and this one runs during its
    // sleep. It must still see itself as main work, and the identity of the sleeping task must be
    // back when it wakes.
    main->async([&] { note("main"); });
    scheduler.runUntilIdle();
    EXPECT_THAT(seen, ElementsAre("top: main main", "actions: Kestrova.actions not main", "main: main main",
                                  "actions after sleep: Kestrova.actions not main"));
}

TEST(SimScheduler, ASleepAtTheTopLevelRunsOtherQueuesButNotTheMainQueue) {
    SimScheduler scheduler;
    auto main = scheduler.mainQueue();
    auto actions = scheduler.makeSerialQueue("Kestrova.actions", QualityOfService::userInitiated);
    std::vector<std::string> seen;
    // Due at once, yet it has to wait: the top level counts as the main thread, and a sleeping
    // main thread cannot run its own queue.
    main->async([&] { seen.push_back("main"); });
    actions->asyncAfter(Duration::seconds(0.5),
                        [&] { seen.push_back("actions at " + std::to_string(scheduler.elapsed())); });
    actions->asyncAfter(Duration::seconds(2.0), [&] { seen.push_back("too late"); });
    // Runs the work due at 0.5 and stops at 1.0, before the task due at 2.0. The clock ends at the
    // full second, not at the time of the last task.
    scheduler.sleep(1.0);
    EXPECT_THAT(seen, ElementsAre("actions at 0.500000"));
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 1.0);
    // One step runs one task. The main-queue work has been due since 0, so it comes before the one
    // at 2.0.
    EXPECT_TRUE(scheduler.step());
    EXPECT_THAT(seen, ElementsAre("actions at 0.500000", "main"));
}

TEST(SimScheduler, EqualTimesRunInTheOrderHandedOverAcrossQueues) {
    SimScheduler scheduler;
    auto main = scheduler.mainQueue();
    auto actions = scheduler.makeSerialQueue("Kestrova.actions", QualityOfService::userInitiated);
    auto picks = scheduler.makeSerialQueue("Kestrova.picks", QualityOfService::userInitiated);
    std::vector<int> order;
    picks->asyncAfter(Duration::seconds(1.0), [&] { order.push_back(1); });
    main->asyncAfter(Duration::seconds(1.0), [&] { order.push_back(2); });
    actions->asyncAfter(Duration::seconds(1.0), [&] { order.push_back(3); });
    // Handed over last but due first, so time decides before the order of handing over does. The
    // three at 1.0 then keep their order although they are on different queues.
    actions->asyncAfter(Duration::seconds(0.5), [&] { order.push_back(0); });
    // The end time is included: the three tasks due at exactly 1.0 run and are counted with the
    // one at 0.5.
    EXPECT_EQ(scheduler.runUntil(scheduler.now() + 1.0), 4u);
    EXPECT_THAT(order, ElementsAre(0, 1, 2, 3));
}

TEST(SimScheduler, DriversRunTimersOnTimeButIdleIgnoresThem) {
    SimScheduler scheduler;
    auto main = scheduler.mainQueue();
    std::vector<double> ticks;
    platform::RepeatingTimer timer = main->scheduleRepeating(Duration::seconds(5.0), Duration::seconds(1.0),
                                                             [&] { ticks.push_back(scheduler.elapsed()); });
    // A repeating timer would otherwise keep the scheduler busy without end. With nothing else
    // queued, no task runs and the clock stays at 0.
    EXPECT_EQ(scheduler.runUntilIdle(), 0u);
    // Ticks fall at 5 and 10, hence two tasks. The clock still moves on to 12, so the next tick is
    // 3 s away.
    EXPECT_EQ(scheduler.runUntil(scheduler.now() + 12.0), 2u);
    EXPECT_THAT(ticks, ElementsAre(5.0, 10.0));
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 12.0);
    // Jumps straight to the next tick at 15, since a step follows the next task and not a fixed
    // length of time.
    EXPECT_TRUE(scheduler.step());
    EXPECT_THAT(ticks, ElementsAre(5.0, 10.0, 15.0));
    timer.invalidate();
    EXPECT_TRUE(scheduler.step()); // the armed tick runs and finds its timer stopped
    EXPECT_FALSE(scheduler.step());
    EXPECT_EQ(ticks.size(), 3u);
}

TEST(SimScheduler, SyncRunsTheQueuesEarlierWorkFirst) {
    SimScheduler scheduler;
    auto actions = scheduler.makeSerialQueue("Kestrova.actions", QualityOfService::userInitiated);
    std::vector<std::string> order;
    // Only queued here; it runs when sync below needs the queue. By then the sync block already
    // stands behind it, so what this task adds comes after that block.
    actions->async([&] {
        order.push_back("first");
        actions->async([&] { order.push_back("queued by first"); });
    });
    // Not yet due when sync is called, and sync does not wait for it, since only work that is
    // already due goes ahead.
    actions->asyncAfter(Duration::seconds(1.0), [&] { order.push_back("delayed"); });
    // The block runs as work of the queue it is given to, which the label shows, although the call
    // comes from the top level.
    actions->sync([&] { order.push_back("sync: " + scheduler.currentQueueLabel()); });
    EXPECT_THAT(order, ElementsAre("first", "sync: Kestrova.actions"));
    scheduler.runUntilIdle();
    EXPECT_THAT(order, ElementsAre("first", "sync: Kestrova.actions", "queued by first", "delayed"));
}

TEST(SimScheduler, ReportsWhatWouldDeadlockOnRealThreads) {
    SimScheduler scheduler;
    std::vector<std::string> faults;
    // Collects the faults instead of ending at the first one, so that one run can show all three.
    scheduler.setFaultHandler([&](const std::string& fault) { faults.push_back(fault); });
    auto actions = scheduler.makeSerialQueue("Kestrova.actions", QualityOfService::userInitiated);
    CountedMutex mutex;

    // Holds a lock while sleeping. On real threads, another task wanting that lock would be stuck
    // for as long as the sleep lasts.
    actions->async([&] {
        std::lock_guard lock(mutex);
        scheduler.sleep(0.1);
    });
    // Waits for the queue it is running on, which cannot move on until this very task has ended.
    actions->async([&] { actions->sync([] {}); });
    // Drivers belong to the top level. Called from within a task, this one would run other work in
    // the middle of it.
    actions->async([&] { scheduler.runUntilIdle(); });
    // The three tasks are on one serial queue and run one after another, so the faults arrive in
    // the order the tasks were added.
    scheduler.runUntilIdle();

    EXPECT_THAT(faults, ElementsAre("a lock is held across a sleep or an Accessibility call",
                                    "sync on queue 'Kestrova.actions' from its own work would wait for ever",
                                    "a driver was called from inside a task"));
    // The count belongs to the thread, not to this mutex, so a lock left counted here would make
    // later sleeps on the same thread report a fault.
    EXPECT_EQ(CountedMutex::heldByThisThread(), 0);
}

} // namespace
} // namespace kestrova::sim
