#include "platform/defaults/InMemoryUserDefaults.hpp"

#include "support/KeyRecorder.hpp"
#include "support/PropertyListPrinting.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrova::platform {
namespace {

using Keys = std::vector<std::string>;

TEST(InMemoryUserDefaults, ReportsEachChangeOfAnObservedKeyOnTheWritingThread) {
    InMemoryUserDefaults defaults({{"kept", PropertyList(true)}});
    KeyRecorder recorder;
    const auto observation = defaults.observe({"a", "kept"}, recorder.observer());

    EXPECT_TRUE(defaults.setValue("a", PropertyList("one")));
    EXPECT_TRUE(defaults.setValue("a", PropertyList("one"))); // unchanged: no report
    EXPECT_TRUE(defaults.setValue("unobserved", PropertyList(1)));
    EXPECT_TRUE(defaults.setValue("kept", PropertyList(std::int64_t{1}))); // a number is no boolean
    EXPECT_TRUE(defaults.removeValue("a"));
    EXPECT_TRUE(defaults.removeValue("a")); // already gone: no report

    EXPECT_EQ(recorder.keys(), (Keys{"a", "kept", "a"}));
    for (const auto thread : recorder.threads()) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(defaults.value("a"), std::nullopt);
    EXPECT_EQ(defaults.value("kept"), PropertyList(std::int64_t{1}));
    EXPECT_EQ(defaults.writtenKeys(), (Keys{"a", "a", "unobserved", "kept", "a", "a"}));
}

TEST(InMemoryUserDefaults, AnotherProcessWritesAndIsReportedOnAnotherThread) {
    InMemoryUserDefaults defaults({{"gone", PropertyList(true)}});
    KeyRecorder recorder;
    const auto observation = defaults.observe({"a", "gone"}, recorder.observer());

    defaults.writeFromAnotherProcess("a", PropertyList("theirs"));
    defaults.writeFromAnotherProcess("gone", std::nullopt);

    EXPECT_EQ(recorder.keys(), (Keys{"a", "gone"}));
    for (const auto thread : recorder.threads()) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(defaults.value("a"), PropertyList("theirs"));
    EXPECT_EQ(defaults.value("gone"), std::nullopt);
    EXPECT_TRUE(defaults.writtenKeys().empty());
}

TEST(InMemoryUserDefaults, ObserversReadTheNewValueAndMayStopThemselves) {
    InMemoryUserDefaults defaults;
    std::vector<std::optional<PropertyList>> seen;
    UserDefaults::Observation observation;
    observation = defaults.observe({"a"}, [&](const std::string& key) {
        seen.push_back(defaults.value(key));
        observation.stop();
    });

    defaults.setValue("a", PropertyList(1));
    defaults.setValue("a", PropertyList(2));

    EXPECT_EQ(seen, (std::vector<std::optional<PropertyList>>{PropertyList(1)}));
}

TEST(InMemoryUserDefaults, AnObservationEndsWhenDestroyedAndMayOutliveTheDefaults) {
    auto defaults = std::make_unique<InMemoryUserDefaults>();
    KeyRecorder stopped;
    KeyRecorder moved;
    UserDefaults::Observation kept;
    {
        const auto dropped = defaults->observe({"a"}, stopped.observer());
        auto original = defaults->observe({"a"}, moved.observer());
        kept = std::move(original); // the moved-from token must not end the observation
    }
    defaults->setValue("a", PropertyList(1));
    EXPECT_TRUE(stopped.keys().empty());
    EXPECT_EQ(moved.keys(), (Keys{"a"}));

    defaults.reset();
    kept.stop();
}

// The guarantee a store relies on when it goes away while another thread reports to it.
TEST(InMemoryUserDefaults, StoppingWaitsForAReportRunningOnAnotherThread) {
    InMemoryUserDefaults defaults;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    std::atomic<bool> finished = false;
    auto observation = defaults.observe({"a"}, [&](const std::string&) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        finished = true;
    });

    std::thread writer([&] { defaults.writeFromAnotherProcess("a", PropertyList(1)); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
    }
    bool finishedWhenStopped = false;
    std::thread stopper([&] {
        observation.stop();
        finishedWhenStopped = finished;
    });
    // Give the stopper a moment to start waiting; the outcome does not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    stopper.join();
    writer.join();
    EXPECT_TRUE(finishedWhenStopped);
}

} // namespace
} // namespace kestrova::platform
