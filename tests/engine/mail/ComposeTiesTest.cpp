/*
 * Checks a store that ties compose windows to the messages they answer. The fixture builds a fake
 * application with a viewer and several windows; the tests record ties and look them up again
 * through newly made element references. Together they fix three rules: look-up works across
 * references, sixteen ties are kept, and recording a window again makes it the newest.
 */
#include "engine/mail/ComposeTies.hpp"

#include "sim/ax/FakeAX.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

/// Compose windows of one application; every element handed out is a fresh object, as Mail's are.
struct ComposeTiesTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    sim::FakeAXNodeId app = fake.addApplication(7);
    sim::FakeAXNodeId viewer = fake.addChild(app);
    std::vector<sim::FakeAXNodeId> windows;
    ComposeTies ties;

    ComposeTiesTest() {
        for (int index = 0; index < 18; ++index) {
            windows.push_back(fake.addChild(app));
        }
    }

    platform::AXElement window(std::size_t index) const { return fake.element(windows.at(index)); }

    TiedOriginal original(const std::string& subject) const {
        return TiedOriginal{MessageRowFacts{"Ann", subject, "Today"}, fake.element(viewer), std::nullopt};
    }

    // The result is empty for a window without a tie and also for a tie whose facts hold no
    // subject, so tests that expect no tie ask the store directly.
    std::optional<std::string> subjectTiedTo(std::size_t index) {
        const auto tied = ties.original(window(index));
        return tied ? tied->facts.subject : std::nullopt;
    }
};

TEST_F(ComposeTiesTest, FindsATieThroughAnotherReferenceToTheSameWindow) {
    ties.record(original("Lunch"), window(0));
    EXPECT_EQ(subjectTiedTo(0), "Lunch");
    EXPECT_EQ(ties.original(window(0))->viewer, fake.element(viewer));
    EXPECT_FALSE(ties.original(window(1)));

    ties.forget(window(0));
    EXPECT_FALSE(ties.original(window(0)));
}

TEST_F(ComposeTiesTest, KeepsTheSixteenNewestTies) {
    for (std::size_t index = 0; index < 17; ++index) {
        ties.record(original("Reply " + std::to_string(index)), window(index));
    }
    EXPECT_FALSE(ties.original(window(0))) << "pushed out by the seventeenth";
    for (std::size_t index = 1; index < 17; ++index) {
        EXPECT_EQ(subjectTiedTo(index), "Reply " + std::to_string(index));
    }
}

TEST_F(ComposeTiesTest, RecordingAgainReplacesTheTieAndMakesItTheNewest) {
    for (std::size_t index = 0; index < 16; ++index) {
        ties.record(original("Reply " + std::to_string(index)), window(index));
    }
    // Sixteen ties fill the store, with window 0 the oldest. Recording window 0 again adds no
    // seventeenth tie but moves it behind window 15, so the newcomer pushes out window 1.
    ties.record(original("Again"), window(0));
    ties.record(original("Newcomer"), window(16));

    EXPECT_EQ(subjectTiedTo(0), "Again");
    EXPECT_FALSE(ties.original(window(1))) << "now the oldest, so the one pushed out";
    EXPECT_EQ(subjectTiedTo(16), "Newcomer");
}

} // namespace
} // namespace kestrova
