/*
 * Checks an in-memory defaults store: which writes it accepts, what it records about them, and
 * which changes its observers hear of. The tests register observers on a hand-driven queue and
 * then write; a write only queues its reports, and they are delivered when the queue is run. So
 * the tests write first, call runPending next and look at the observer last. What the store holds,
 * what was written to it and what observers were told are checked separately, because the three
 * can differ.
 */
#include "platform/defaults/InMemoryUserDefaults.hpp"

#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/core/support/PropertyListPrinting.hpp"
#include "support/platform/RecordingKeyObserver.hpp"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kestrova::platform {
namespace {

using Keys = std::vector<std::string>;

class InMemoryUserDefaultsTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<CapturingSystemLog> log = std::make_shared<CapturingSystemLog>();
};

TEST_F(InMemoryUserDefaultsTest, ReportsEachChangeOfAnObservedKeyOnTheNamedQueue) {
    InMemoryUserDefaults defaults({{"kept", PropertyList(true)}});
    RecordingKeyObserver recorder;
    const auto observation = defaults.observe({"a", "kept"}, queue, recorder.observer());

    EXPECT_TRUE(defaults.setValue("a", PropertyList("one")));
    EXPECT_TRUE(defaults.setValue("a", PropertyList("one"))); // unchanged: no report
    EXPECT_TRUE(defaults.setValue("unobserved", PropertyList(1)));
    EXPECT_TRUE(defaults.setValue("kept", PropertyList(std::int64_t{1}))); // a number is no boolean
    EXPECT_TRUE(defaults.removeValue("a"));
    EXPECT_TRUE(defaults.removeValue("a")); // already gone: no report
    // Nothing may arrive from inside a write call; the reports wait until the queue is run.
    EXPECT_TRUE(recorder.keys().empty());

    queue->runPending();
    // Six writes give three reports. The repeated set of a, the key nobody observes and the second
    // removal are left out, while kept counts as changed because its type went from boolean to
    // integer.
    EXPECT_EQ(recorder.keys(), (Keys{"a", "kept", "a"}));
    EXPECT_EQ(recorder.threads(), std::vector<std::thread::id>(3, std::this_thread::get_id()));
    EXPECT_EQ(defaults.value("a"), std::nullopt);
    EXPECT_EQ(defaults.value("kept"), PropertyList(std::int64_t{1}));
    // The record of writes includes those that changed nothing, so a appears four times: 2 sets
    // and 2 removals, plus unobserved and kept, make 6.
    EXPECT_EQ(defaults.writtenKeys(), (Keys{"a", "a", "unobserved", "kept", "a", "a"}));
    EXPECT_EQ(defaults.writeCount(), 6u);
}

TEST_F(InMemoryUserDefaultsTest, ABatchIsOneWriteAndRemovesAfterSetting) {
    InMemoryUserDefaults defaults({{"gone", PropertyList(true)}, {"both", PropertyList(1)}});
    RecordingKeyObserver recorder;
    const auto observation = defaults.observe({"a", "both", "gone"}, queue, recorder.observer());

    // The key both is in the set list and in the removal list. Removals are applied last, so it
    // goes from 1 to absent and not to 2.
    EXPECT_TRUE(defaults.setValues({{"a", PropertyList(1)}, {"both", PropertyList(2)}}, {"gone", "both"}));

    queue->runPending();
    // Each changed key is reported once, even both, which the batch names twice.
    EXPECT_EQ(recorder.keys(), (Keys{"a", "both", "gone"}));
    EXPECT_EQ(defaults.value("a"), PropertyList(1));
    EXPECT_EQ(defaults.value("both"), std::nullopt);
    EXPECT_EQ(defaults.value("gone"), std::nullopt);
    // Three keys changed, yet the batch counts as a single write.
    EXPECT_EQ(defaults.writeCount(), 1u);
}

TEST_F(InMemoryUserDefaultsTest, RefusesWhatNoFileCouldHoldOrReadBack) {
    // The explicit length 3 keeps the NUL inside the string; without it the text would end after
    // the a and be acceptable. The last value fills the whole size limit with its characters
    // alone, so the markup around it goes past the limit.
    const struct {
        const char* name;
        PropertyList value;
    } cases[] = {
        {"string with NUL", PropertyList(std::string("a\0b", 3))},
        {"date out of range", PropertyList(PropertyList::Date{std::numeric_limits<double>::infinity()})},
        {"too large to read back", PropertyList(std::string(PlistConversion::maxXmlSize, 'x'))},
    };
    for (const auto& [name, value] : cases) {
        // A new store for each case keeps the counts below tied to one refused value.
        InMemoryUserDefaults defaults({{"a", PropertyList("old")}});
        RecordingKeyObserver recorder;
        const auto observation = defaults.observe({"a", "b"}, queue, recorder.observer());

        EXPECT_FALSE(defaults.setValue("a", value)) << name;
        // The value for b is acceptable by itself. Pairing it with a refused one shows that a
        // batch is all or nothing: b must stay unset.
        EXPECT_FALSE(defaults.setValues({{"b", PropertyList(true)}, {"a", value}}, {})) << name;

        queue->runPending();
        EXPECT_EQ(defaults.value("a"), PropertyList("old")) << name;
        EXPECT_EQ(defaults.value("b"), std::nullopt) << name;
        EXPECT_TRUE(recorder.keys().empty()) << name;
        EXPECT_EQ(defaults.writeCount(), 0u) << name;
    }
}

TEST_F(InMemoryUserDefaultsTest, AnotherProcessWritesOnAnotherThreadAndIsReportedOnTheQueue) {
    InMemoryUserDefaults defaults({{"gone", PropertyList(true)}});
    RecordingKeyObserver recorder;
    const auto observation = defaults.observe({"a", "gone"}, queue, recorder.observer());

    defaults.writeFromAnotherProcess("a", PropertyList("theirs"));
    defaults.writeFromAnotherProcess("gone", std::nullopt);
    // Each write by the other process has already queued its report when the call returns.
    EXPECT_EQ(queue->pendingCount(), 2u);

    queue->runPending();
    EXPECT_EQ(recorder.keys(), (Keys{"a", "gone"}));
    EXPECT_EQ(defaults.value("a"), PropertyList("theirs"));
    EXPECT_EQ(defaults.value("gone"), std::nullopt);
    // Only this process's own writes are recorded, so the two above leave no trace here.
    EXPECT_TRUE(defaults.writtenKeys().empty());
}

TEST_F(InMemoryUserDefaultsTest, ObserversReadTheNewValueAndMayStopThemselves) {
    InMemoryUserDefaults defaults;
    std::vector<std::optional<PropertyList>> seen;
    // Declared before the call to observe so that the callback can refer to it. The callback first
    // runs inside runPending, when the assignment is long done.
    UserDefaults::Observation observation;
    observation = defaults.observe({"a"}, queue, [&](const std::string& key) {
        seen.push_back(defaults.value(key));
        observation.stop();
    });

    defaults.setValue("a", PropertyList(1));
    queue->runPending();
    defaults.setValue("a", PropertyList(2));
    queue->runPending();

    // The observer stopped itself during the first report, so the write of 2 reaches nobody.
    EXPECT_EQ(seen, (std::vector<std::optional<PropertyList>>{PropertyList(1)}));
}

TEST_F(InMemoryUserDefaultsTest, AnObservationEndsWhenDestroyedAndMayOutliveTheDefaults) {
    auto defaults = std::make_unique<InMemoryUserDefaults>();
    RecordingKeyObserver stopped;
    RecordingKeyObserver moved;
    RecordingKeyObserver queuedThenStopped;
    UserDefaults::Observation kept;
    auto later = defaults->observe({"a"}, queue, queuedThenStopped.observer());
    {
        // This token dies at the end of the block, before the write, so its recorder must hear
        // nothing.
        const auto dropped = defaults->observe({"a"}, queue, stopped.observer());
        auto original = defaults->observe({"a"}, queue, moved.observer());
        kept = std::move(original); // the moved-from token must not end the observation
    }
    defaults->setValue("a", PropertyList(1));
    later.stop(); // its report is already queued: it must not arrive
    queue->runPending();
    EXPECT_TRUE(stopped.keys().empty());
    EXPECT_TRUE(queuedThenStopped.keys().empty());
    EXPECT_EQ(moved.keys(), (Keys{"a"}));

    // The token is stopped after its store is gone, so stopping must not depend on the store still
    // being there.
    defaults.reset();
    kept.stop();
}

// A report in progress on another thread must not hold up the one who stops observing.
TEST_F(InMemoryUserDefaultsTest, StoppingNeverWaitsForAReportInProgress) {
    InMemoryUserDefaults defaults;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool stopped = false;
    bool sawStopWhileRunning = false;
    // The wait releases the mutex, which lets the test's thread see entered and later set stopped.
    // It yields true only if stopped was set within ten seconds.
    auto observation = defaults.observe({"a"}, queue, [&](const std::string&) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        sawStopWhileRunning = changed.wait_for(lock, std::chrono::seconds(10), [&] { return stopped; });
    });
    defaults.setValue("a", PropertyList(1));
    std::thread runner([&] { queue->runPending(); });
    {
        std::unique_lock lock(mutex);
        // Makes sure the report is inside the callback, so that the stop below really overlaps it.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
    }

    // If stop waited for the callback, neither could go on: stopped is set only after this call
    // returns. The callback's wait would then time out and sawStopWhileRunning would stay false.
    observation.stop();
    {
        // Changing the flag under the mutex keeps it from slipping in between the callback's check
        // and its sleep, where the notification would be lost.
        std::lock_guard lock(mutex);
        stopped = true;
    }
    changed.notify_all();
    runner.join();
    EXPECT_TRUE(sawStopWhileRunning);
}

TEST_F(InMemoryUserDefaultsTest, AnObserverThatThrowsIsReportedAndKeepsObserving) {
    InMemoryUserDefaults defaults({}, log);
    int calls = 0;
    const auto observation = defaults.observe({"a", "b"}, queue, [&](const std::string& key) {
        ++calls;
        if (key == "a") {
            throw std::runtime_error("observer broke");
        }
        // An int is not a std::exception and has no message to log, so the second log line is
        // checked for the key instead.
        throw 7;
    });

    defaults.setValues({{"a", PropertyList(1)}, {"b", PropertyList(1)}}, {});
    // The batch queues two reports and both throw; the first must not keep the second from
    // running.
    EXPECT_NO_THROW(queue->runPending());
    defaults.setValue("a", PropertyList(2));
    EXPECT_NO_THROW(queue->runPending());

    // Two calls come from the batch and one from the later write, so a throw does not end the
    // observation.
    EXPECT_EQ(calls, 3);
    const auto lines = log->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("observer broke"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"b\""), std::string::npos) << lines[1];
}

} // namespace
} // namespace kestrova::platform
