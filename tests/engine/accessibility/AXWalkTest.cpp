/*
 * Tests the walk that looks for elements by identifier under limits of depth, width and time. The
 * fixture builds a window tree in FakeAX, whose call log shows which nodes were visited and which
 * time-outs were set. Simulated latency moves the scheduler's clock, so the budget runs down by
 * exact amounts without real waiting. The walk goes depth first, an element before its children,
 * and stops at the first failure or once the wanted identifiers are found.
 */
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace kestrova {
namespace {

using platform::AXElement;
using platform::AXValue;
using sim::FakeAXCall;
using sim::FakeAXCallKind;
using sim::FakeAXNodeId;
using ::testing::ElementsAre;
using ::testing::FloatNear;
namespace code = platform::AXErrorCode;

constexpr std::int32_t walkedPid = 501;

/// Mail's window: a toolbar with a search field, and a split view holding the list and the pane.
struct AXWalkTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    platform::Accessibility& ax = fake;
    FakeAXNodeId application = fake.addApplication(walkedPid);
    FakeAXNodeId window = fake.addChild(application, {{"AXIdentifier", "window"}});
    FakeAXNodeId toolbar = fake.addChild(window, {{"AXIdentifier", "toolbar"}});
    FakeAXNodeId search = fake.addChild(toolbar, {{"AXIdentifier", "search"}, {"AXValue", "from:anna"}});
    FakeAXNodeId split = fake.addChild(window, {{"AXIdentifier", "split"}});
    FakeAXNodeId list = fake.addChild(split, {{"AXIdentifier", "list"}, {"AXValue", 5}});
    FakeAXNodeId pane = fake.addChild(split, {{"AXIdentifier", "pane"}, {"AXValue", "body text"}});

    // The span is the time for the whole walk, the timeout caps a single call, and the floor is
    // the time left at which no further element is started.
    AXBudget budget(double span, double timeout = 0.5, double floor = 0.0) const {
        return AXBudget::starting(scheduler, Duration::seconds(span), Duration::seconds(timeout),
                                  Duration::seconds(floor));
    }
    /// The nodes whose identifier the walk read, in order.
    std::vector<FakeAXNodeId> visited() const {
        std::vector<FakeAXNodeId> nodes;
        for (const FakeAXCall& call : fake.callLog()) {
            // The walk reads each element's identifier once, so these reads give the visiting
            // order.
            if (call.call == FakeAXCallKind::copyAttributeValue && call.attribute == "AXIdentifier") {
                nodes.push_back(call.node);
            }
        }
        return nodes;
    }
    std::vector<float> timeoutsSet() const {
        std::vector<float> timeouts;
        for (const FakeAXCall& call : fake.callLog()) {
            if (call.call == FakeAXCallKind::setMessagingTimeout) {
                timeouts.push_back(call.timeout);
            }
        }
        return timeouts;
    }
    std::string walkFrom(FakeAXNodeId start, std::set<std::string> wanted, int depth, int width,
                         const AXBudget& b, std::set<std::string>& found) {
        // The found set belongs to the caller, so a test can also look at it after the walk has
        // thrown.
        try {
            AX::collectIdentifiers(ax, fake.element(start), wanted, depth, width, b, found);
            return "done";
        } catch (const AXFailure& failure) {
            return "throws " + std::to_string(failure.code);
        }
    }
};

TEST_F(AXWalkTest, TheBudgetRuleSetsTheSmallerOfTimeLeftAndCapOrRefusesTheCall) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double remaining;
        double floor;
        std::optional<float> timeout;
    };
    // The time-out is the smaller of the time left and the 0.5 s cap: 0.3 s left gives 0.3, while
    // 2 s or infinity gives 0.5. Time left that does not exceed the floor is refused. NaN is
    // refused too, although a test for "at or below the floor" would be false for it and let it
    // through.
    for (const Case& c :
         {Case{0.3, 0.05, 0.3f}, Case{2.0, 0.05, 0.5f}, Case{0.1, 0.1, std::nullopt},
          Case{0.05, 0.1, std::nullopt}, Case{infinity, 0.05, 0.5f}, Case{std::nan(""), 0, std::nullopt}}) {
        const AXElement element = fake.element(list);
        fake.clearCallLog();
        // The clock stands still at 100, so the time left is exactly what the case asks for, up to
        // rounding.
        const AXBudget fixed{AbsoluteTime{100.0 + c.remaining}, Duration::seconds(0.5),
                             Duration::seconds(c.floor), [] { return AbsoluteTime{100.0}; }};
        EXPECT_EQ(AX::applyBudget(ax, element, fixed), c.timeout.has_value()) << c.remaining;
        if (c.timeout) {
            EXPECT_THAT(timeoutsSet(), ElementsAre(FloatNear(*c.timeout, 1e-6f))) << c.remaining;
            EXPECT_THAT(element.object().messagingTimeout(), FloatNear(*c.timeout, 1e-6f));
        } else {
            // A refusal must come before the element is touched, so not even a time-out is set.
            EXPECT_TRUE(fake.callLog().empty()) << c.remaining;
        }
    }
}

TEST_F(AXWalkTest, AWalkStopsAsSoonAsEverythingWantedIsFound) {
    std::set<std::string> found;
    EXPECT_EQ(walkFrom(window, {"list", "search"}, 5, 5, budget(10), found), "done");
    EXPECT_EQ(found, (std::set<std::string>{"list", "search"}));
    // The list completes the wanted set, so its sibling, the pane, is never read.
    EXPECT_EQ(visited(), (std::vector{window, toolbar, search, split, list}));
}

TEST_F(AXWalkTest, DepthBoundsTheWalkAndDepthZeroReadsNoChildren) {
    std::set<std::string> found;
    EXPECT_EQ(walkFrom(window, {"list"}, 0, 5, budget(10), found), "done");
    EXPECT_EQ(visited(), std::vector{window});
    for (const FakeAXCall& call : fake.callLog()) {
        // This call reads children. At depth 0 the result could not be used, so it must not be
        // made.
        EXPECT_NE(call.call, FakeAXCallKind::copyAttributeValues);
    }
    fake.clearCallLog();
    EXPECT_EQ(walkFrom(window, {"list"}, 1, 5, budget(10), found), "done");
    EXPECT_TRUE(found.empty());
    // Depth 1 reaches the window's two children; the list lies at depth 2 and stays unfound.
    EXPECT_EQ(visited(), (std::vector{window, toolbar, split}));
}

TEST_F(AXWalkTest, AnElementWiderThanAllowedFailsTheWholeWalkBeforeAnyChild) {
    std::set<std::string> found;
    // The split view has two children, so a width of 2 just allows it and a width of 1 does not.
    EXPECT_EQ(walkFrom(split, {"list"}, 3, 2, budget(10), found), "done");
    EXPECT_EQ(found, std::set<std::string>{"list"});

    fake.clearCallLog();
    found.clear();
    EXPECT_EQ(walkFrom(split, {"list"}, 3, 1, budget(10), found), "throws -25200");
    EXPECT_TRUE(found.empty());
    // The children are not cut down to the allowed width: the walk throws before the list is read,
    // although it is the first child.
    EXPECT_EQ(visited(), std::vector{split});
}

TEST_F(AXWalkTest, ASpentBudgetEndsTheWalkWithCannotComplete) {
    fake.setLatency(walkedPid, 0.015);
    std::set<std::string> found;
    // Each element costs its identifier and its children, 0.03 s (a leaf one more to count its
    // empty children), until no more than the floor is left.
    EXPECT_EQ(walkFrom(window, {"pane"}, 5, 5, budget(0.1, 0.5f, 0.02), found), "throws -25204");
    EXPECT_EQ(visited(), (std::vector{window, toolbar, search}));
    // One time-out per element, not per call: the calls on an element share the value set when it
    // was started.
    EXPECT_THAT(timeoutsSet(),
                ElementsAre(FloatNear(0.1f, 1e-5f), FloatNear(0.07f, 1e-5f), FloatNear(0.04f, 1e-5f)));
    // 0.03 + 0.03 + 0.045 s. The total can pass the 0.1 s span because the budget is checked
    // before an element, not between its calls.
    EXPECT_NEAR(scheduler.elapsed(), 0.105, 1e-9);
}

TEST_F(AXWalkTest, AHungMailCostsEachCallItsTimeOut) {
    fake.setLatency(walkedPid, std::numeric_limits<double>::infinity());
    std::set<std::string> found;
    EXPECT_EQ(walkFrom(window, {"pane"}, 5, 5, budget(2.0, 0.25f), found), "throws -25204");
    EXPECT_EQ(visited(), std::vector{window});
    // The first timed-out call ends the walk after the 0.25 s cap; the remaining 1.75 s are not
    // spent on retries.
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 0.25);
}

TEST_F(AXWalkTest, AFailedReadInsideTheWalkPassesToTheCaller) {
    // The toolbar is not on the way to the pane, yet its failure still ends the walk instead of
    // being skipped.
    fake.injectFault(toolbar, sim::FakeAXFault{FakeAXCallKind::copyAttributeValue, "AXIdentifier",
                                               code::invalidUIElement});
    std::set<std::string> found;
    EXPECT_EQ(walkFrom(window, {"pane"}, 5, 5, budget(10), found), "throws -25202");
}

TEST_F(AXWalkTest, ValuesAreTakenFromTheFirstElementWithEachIdentifier) {
    fake.setAttribute(search, "AXIdentifier", "pane"); // met before the real pane
    std::set<std::string> found;
    std::map<std::string, std::string> values;
    // An identifier can be in found without an entry in values: the list is found, but its value 5
    // is no string.
    AX::collectValues(ax, fake.element(window), {"pane", "list"}, 5, 5, budget(10), found, values);
    EXPECT_EQ(found, (std::set<std::string>{"list", "pane"}));
    EXPECT_EQ(values,
              (std::map<std::string, std::string>{{"pane", "from:anna"}})); // the list's value is no string
    // The renamed search field already counts as the pane, so the walk ends at the list and the
    // real pane cannot overwrite its value.
    EXPECT_EQ(visited(), (std::vector{window, toolbar, search, split, list}));
}

} // namespace
} // namespace kestrova
