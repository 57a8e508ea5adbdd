/*
 * Tests the AX wrappers, which turn accessibility error codes into a value, nothing, or a thrown
 * AXFailure. The fixture builds a small element tree in FakeAX, and the tests inject faults,
 * latency or odd answers into its nodes before calling a wrapper. Helpers render each result as a
 * short string, so values and thrown codes can stand side by side in one table of cases. The later
 * tests cover stored attribute sets, geometry values and the lookup of the keyboard focus owner.
 */
#include "engine/accessibility/AX.hpp"

#include "engine/accessibility/AXFailure.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace kestrova {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXErrorValue;
using platform::AXNull;
using platform::AXValue;
using sim::FakeAXCallKind;
using sim::FakeAXFault;
using sim::FakeAXNodeId;
namespace code = platform::AXErrorCode;

constexpr std::int32_t mailPid = 501;

/// What a wrapper gave, in words: its result, or the code it threw.
std::string outcome(const std::function<std::string()>& call) {
    // Only AXFailure is turned into text; another exception type would escape and fail the test.
    try {
        return call();
    } catch (const AXFailure& failure) {
        return "throws " + std::to_string(failure.code);
    }
}

std::string described(const std::optional<AXValue>& value) {
    if (!value) {
        return "nothing";
    }
    const std::string* text = value->as<std::string>();
    // A value that is present but not text gets a fixed phrase, which keeps it apart from a
    // missing one.
    return text != nullptr ? *text : "a value";
}

std::string counted(const std::vector<AXElement>& elements) {
    return std::to_string(elements.size()) + " elements";
}

/// Mail with a window that holds a list of two rows and an empty group.
struct AXTest : ::testing::Test {
    sim::SimScheduler scheduler;
    // Members are initialized in the order they are declared: the scheduler must exist before the
    // fake, and each parent node before its children.
    sim::FakeAX fake{scheduler, [this] { return scheduler.currentQueueLabel(); }};
    platform::Accessibility& ax = fake;
    FakeAXNodeId application = fake.addApplication(mailPid);
    FakeAXNodeId window = fake.addChild(application, {{"AXRole", "AXWindow"}, {"AXTitle", "Inbox"}});
    FakeAXNodeId list = fake.addChild(window, {{"AXRole", "AXTable"}});
    FakeAXNodeId firstRow = fake.addChild(list, {{"AXRole", "AXRow"}});
    FakeAXNodeId secondRow = fake.addChild(list, {{"AXRole", "AXRow"}});
    // The group has no children and also carries an AXRows array that is present but empty, unlike
    // the window, where AXRows is not set at all.
    FakeAXNodeId group = fake.addChild(window, {{"AXRole", "AXGroup"}, {"AXRows", AXValue::Array{}}});

    AXElement element(FakeAXNodeId node) const { return fake.element(node); }
    void fail(FakeAXNodeId node, FakeAXCallKind call, AXError error) {
        // Clears the node's earlier faults first, so a loop over error codes tests one fault at a
        // time.
        fake.clearFaults(node);
        // The empty second field leaves the attribute open, so the fault hits the given call
        // whatever attribute it asks for.
        fake.injectFault(node, FakeAXFault{call, std::nullopt, error});
    }
};

// The codes injected in turn. The tests treat attributeUnsupported and noValue as a missing
// attribute and expect the rest to surface, except where a wrapper is lenient or gives nothing on
// failure.
const std::vector<AXError> failureCodes{
    code::failure,        code::illegalArgument,      code::invalidUIElement,
    code::cannotComplete, code::attributeUnsupported, code::apiDisabled,
    code::noValue};

TEST_F(AXTest, SingleReadsTurnEveryCodeIntoAValueNothingOrAFailure) {
    EXPECT_EQ(outcome([&] { return described(AX::attribute(ax, element(window), "AXTitle")); }), "Inbox");
    EXPECT_EQ(outcome([&] { return described(AX::attribute(ax, element(window), "AXHelp")); }), "nothing");
    // Success without a value must also read as nothing, not as a failure.
    fake.setGetter(window, "AXHelp", [] { return platform::AXValueAnswer{code::success, std::nullopt}; });
    EXPECT_EQ(outcome([&] { return described(AX::attribute(ax, element(window), "AXHelp")); }), "nothing");
    EXPECT_EQ(outcome([&] { return AX::isSettable(ax, element(window), "AXTitle") ? "true" : "false"; }),
              "false");

    for (const AXError error : failureCodes) {
        // For a single read, missing means nothing; for the settable query it means false. The
        // other five codes are thrown unchanged.
        const bool missing = error == code::attributeUnsupported || error == code::noValue;
        const std::string thrown = "throws " + std::to_string(error);
        fail(window, FakeAXCallKind::copyAttributeValue, error);
        EXPECT_EQ(outcome([&] { return described(AX::attribute(ax, element(window), "AXTitle")); }),
                  missing ? "nothing" : thrown);
        fail(window, FakeAXCallKind::isAttributeSettable, error);
        EXPECT_EQ(outcome([&] { return AX::isSettable(ax, element(window), "AXTitle") ? "true" : "false"; }),
                  missing ? "false" : thrown);
    }
}

TEST_F(AXTest, ChildrenAreLenientOnlyWhereAMissingPermissionOrAHungMailCannotHide) {
    struct Case {
        AXError error;
        FakeAXNodeId node;
        std::string strict;
        std::string lenient;
    };
    // Lenient reading turns illegalArgument, failure and invalidUIElement into an empty list, but
    // still throws cannotComplete and apiDisabled, since an empty list there would hide a hung
    // Mail or a missing permission. The code illegalArgument is ambiguous: on the group, which has
    // no children, it means an empty array even when strict, while on the list with its two rows
    // it is a real failure.
    const std::vector<Case> cases{
        {code::success, list, "2 elements", "2 elements"},
        {code::attributeUnsupported, list, "0 elements", "0 elements"},
        {code::noValue, list, "0 elements", "0 elements"},
        {code::illegalArgument, group, "0 elements", "0 elements"}, // an empty array
        {code::illegalArgument, list, "throws -25201", "0 elements"},
        {code::failure, list, "throws -25200", "0 elements"},
        {code::invalidUIElement, list, "throws -25202", "0 elements"},
        {code::cannotComplete, list, "throws -25204", "throws -25204"},
        {code::apiDisabled, list, "throws -25211", "throws -25211"},
    };
    for (const Case& c : cases) {
        // The list appears in several cases, so a fault from the case before has to go first, also
        // ahead of a success case.
        fake.clearFaults(c.node);
        if (c.error != code::success) {
            fail(c.node, FakeAXCallKind::copyAttributeValues, c.error);
        }
        EXPECT_EQ(outcome([&] { return counted(AX::children(ax, element(c.node), 10, true)); }), c.strict)
            << c.error;
        EXPECT_EQ(outcome([&] { return counted(AX::children(ax, element(c.node), 10, false)); }), c.lenient)
            << c.error;
    }
}

TEST_F(AXTest, ArrayAttributesFailOnEverythingButMissingOrEmpty) {
    fake.setAttribute(list, "AXSelectedRows", AXValue::Array{element(firstRow)});
    struct Case {
        AXError error;
        FakeAXNodeId node;
        std::string attribute;
        std::string expected;
    };
    // The three cases without an injected fault: a filled array, an attribute the window lacks,
    // and an array that is there but empty. The last two both give zero elements, though they
    // reach the wrapper by different codes.
    std::vector<Case> cases{{code::success, list, "AXSelectedRows", "1 elements"},
                            {code::success, window, "AXSelectedRows", "0 elements"}, // unsupported
                            {code::success, group, "AXRows", "0 elements"}}; // empty: -25201 and a count of 0
    // There is no lenient mode here, so the same list fails on five of the seven codes.
    for (const AXError error : failureCodes) {
        const bool missing = error == code::attributeUnsupported || error == code::noValue;
        cases.push_back(
            {error, list, "AXSelectedRows", missing ? "0 elements" : "throws " + std::to_string(error)});
    }
    for (const Case& c : cases) {
        fake.clearFaults(c.node);
        if (c.error != code::success) {
            fail(c.node, FakeAXCallKind::copyAttributeValues, c.error);
        }
        EXPECT_EQ(outcome([&] { return counted(AX::elements(ax, element(c.node), c.attribute, 10)); }),
                  c.expected)
            << c.error;
    }
}

TEST_F(AXTest, ListsDropWhatIsNotAnElementAndKeepOnlyTheFirstMaxValues) {
    fake.setAttribute(list, "AXChildren",
                      AXValue::Array{"a string", element(firstRow), 7, element(secondRow)});
    EXPECT_EQ(AX::children(ax, element(list), 10, true),
              (std::vector{element(firstRow), element(secondRow)}));
    // The limit counts raw values before the filter runs: the first two are a string and the first
    // row, so one element is left, not two.
    EXPECT_EQ(AX::children(ax, element(list), 2, true), std::vector{element(firstRow)});
    // A value that is no array gives the same code as an empty array, yet it must throw and not
    // pass for an empty list.
    fake.setAttribute(list, "AXChildren", "not a list");
    EXPECT_EQ(outcome([&] { return counted(AX::children(ax, element(list), 10, true)); }), "throws -25201");
    EXPECT_EQ(outcome([&] { return counted(AX::elements(ax, element(list), "AXChildren", 10)); }),
              "throws -25201");
}

TEST_F(AXTest, AnElementAtAnIndexIsNothingOnAnyFailure) {
    const AXElement table = element(list);
    EXPECT_EQ(AX::elementAt(ax, 1, table, "AXChildren"), element(secondRow));
    // The list has two rows, so index 2 is just past the end.
    EXPECT_EQ(AX::elementAt(ax, 2, table, "AXChildren"), std::nullopt);
    // Emptied so that the check below sees only what the negative index causes: it has to be
    // refused before a call is made.
    fake.clearCallLog();
    EXPECT_EQ(AX::elementAt(ax, -1, table, "AXChildren"), std::nullopt);
    EXPECT_TRUE(fake.callLog().empty());
    fake.setAttribute(list, "AXChildren", AXValue::Array{"a string", element(firstRow)});
    // Index 0 now holds a string. The lookup gives nothing and does not move on to the row at
    // index 1.
    EXPECT_EQ(AX::elementAt(ax, 0, table, "AXChildren"), std::nullopt);
    // Even cannotComplete and apiDisabled give nothing here, so a caller cannot tell a hung or
    // forbidden read from an index that does not exist.
    for (const AXError error : failureCodes) {
        fail(list, FakeAXCallKind::copyAttributeValues, error);
        EXPECT_EQ(AX::elementAt(ax, 1, table, "AXChildren"), std::nullopt) << error;
    }
}

TEST_F(AXTest, BatchedReadsSortEachSlotAndRefuseMalformedAnswers) {
    fake.setAttribute(window, "AXFocused", AXValue(AXNull{}));
    // With the call left open and the attribute named, the fault applies to one slot of the batch,
    // and the other slots still get their values.
    fake.injectFault(window, FakeAXFault{std::nullopt, "AXValue", code::invalidUIElement});
    fake.injectFault(window, FakeAXFault{std::nullopt, "AXHelp", code::noValue});
    const AXAttributes read = AX::attributes(
        ax, element(window), {"AXRole", "AXTitle", "AXDescription", "AXFocused", "AXValue", "AXHelp"});
    // Each slot ends in one of three ways. Role and title carry values; AXValue has a real error
    // and is listed as failed; the unset description, the null AXFocused and the AXHelp slot with
    // noValue appear in neither set.
    EXPECT_EQ(read.values, (std::map<std::string, AXValue>{{"AXRole", "AXWindow"}, {"AXTitle", "Inbox"}}));
    EXPECT_EQ(read.failed, std::set<std::string>{"AXValue"});

    // A repeated name must not upset the matching of answers to names: three names give two
    // entries.
    const AXAttributes twice = AX::attributes(ax, element(window), {"AXTitle", "AXRole", "AXTitle"});
    EXPECT_EQ(twice.values.size(), 2u);

    const std::vector<std::string> names{"AXRole", "AXTitle"};
    struct Case {
        std::optional<AXValue> answer;
        std::string expected;
    };
    // The answer must be an array with one slot per name. No answer, a bare string, or one slot
    // for two names is thrown as -25200, whereas an error inside an array of the right length
    // marks just its own slot.
    for (const Case& c :
         {Case{std::nullopt, "throws -25200"}, Case{AXValue("AXWindow"), "throws -25200"},
          Case{AXValue::Array{"AXWindow"}, "throws -25200"},
          Case{AXValue::Array{"AXWindow", AXErrorValue{code::cannotComplete}}, "1 values, 1 failed"}}) {
        fake.setBatchAnswer(window, c.answer);
        EXPECT_EQ(outcome([&] {
                      const AXAttributes got = AX::attributes(ax, element(window), names);
                      return std::to_string(got.values.size()) + " values, " +
                             std::to_string(got.failed.size()) + " failed";
                  }),
                  c.expected);
    }
    // When the call as a whole fails, its own code is thrown and no slots are sorted.
    fail(window, FakeAXCallKind::copyMultipleAttributeValues, code::cannotComplete);
    EXPECT_EQ(
        outcome([&] { return std::to_string(AX::attributes(ax, element(window), names).values.size()); }),
        "throws -25204");
}

TEST_F(AXTest, ADestroyedElementFailsThroughEveryWrapper) {
    // Taken before the node is destroyed, so the wrappers get a handle to something that no longer
    // exists.
    const AXElement table = element(list);
    fake.destroy(list);
    struct Case {
        std::string wrapper;
        std::function<std::string()> call;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"attribute", [&] { return described(AX::attribute(ax, table, "AXRole")); }, "throws -25202"},
        {"attributes", [&] { return std::to_string(AX::attributes(ax, table, {"AXRole"}).values.size()); },
         "throws -25202"},
        {"strict children", [&] { return counted(AX::children(ax, table, 5, true)); }, "throws -25202"},
        {"lenient children", [&] { return counted(AX::children(ax, table, 5, false)); }, "0 elements"},
        {"elements", [&] { return counted(AX::elements(ax, table, "AXRows", 5)); }, "throws -25202"},
        {"element at", [&] { return AX::elementAt(ax, 0, table, "AXChildren") ? "an element" : "nothing"; },
         "nothing"},
        {"settable", [&] { return AX::isSettable(ax, table, "AXValue") ? "true" : "false"; },
         "throws -25202"},
    };
    // The strict wrappers pass on invalidUIElement (-25202); lenient children and the lookup by
    // index swallow it.
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(c.call), c.expected) << c.wrapper;
    }
    // The parent no longer lists the destroyed node, so a fresh read of the window gives the group
    // alone.
    EXPECT_EQ(AX::children(ax, element(window), 5, true), (std::vector{element(group)}));
}

TEST(AXAttributes, ReadsStoredValuesOfTheKindAsked) {
    sim::SimScheduler scheduler;
    sim::FakeAX fake(scheduler);
    const AXElement app = fake.createApplication(mailPid);
    // Built by hand from values and an empty failed set, so the typed getters are tested without a
    // read.
    const AXAttributes read{{{"AXTitle", "Inbox"},
                             {"AXFocused", true},
                             {"AXEnabled", 0},
                             {"AXExpanded", 1.0},
                             {"AXParent", app},
                             {"AXValue", AXValue::Array{}}},
                            {}};
    EXPECT_EQ(read.string("AXTitle"), "Inbox");
    EXPECT_EQ(read.string("AXFocused"), std::nullopt);
    EXPECT_EQ(read.boolean("AXFocused"), true);
    // Numbers convert to booleans, 0 to false and 1.0 to true, but text does not, and a boolean is
    // not turned into text.
    EXPECT_EQ(read.boolean("AXEnabled"), false);
    EXPECT_EQ(read.boolean("AXExpanded"), true);
    EXPECT_EQ(read.boolean("AXTitle"), std::nullopt);
    EXPECT_EQ(read.boolean("AXMissing"), std::nullopt);
    EXPECT_EQ(read.element("AXParent"), app);
    EXPECT_EQ(read.element("AXValue"), std::nullopt);
}

TEST(AXGeometry, PointsAndSizesUnpackOnlyTheirOwnKind) {
    EXPECT_EQ(AX::point(AXValue(platform::AXPoint{3, 4})), (platform::AXPoint{3, 4}));
    // The same two numbers packed as a size are refused, so the kind decides and not the content.
    EXPECT_EQ(AX::point(AXValue(platform::AXSize{3, 4})), std::nullopt);
    EXPECT_EQ(AX::size(AXValue(platform::AXSize{5, 6})), (platform::AXSize{5, 6}));
    EXPECT_EQ(AX::size(AXValue("5x6")), std::nullopt);
    EXPECT_EQ(AX::size(std::nullopt), std::nullopt);
}

TEST_F(AXTest, TheFocusOwnerIsReadWithItsTimeOutAndTheDefaultIsRestored) {
    fake.setAttribute(fake.systemWide(), "AXFocusedApplication", element(application));
    EXPECT_EQ(AX::keyboardFocusOwnerPid(ax, Duration::seconds(0.05)), mailPid);
    const auto log = fake.callLog();
    const auto read = std::find_if(log.begin(), log.end(), [](const sim::FakeAXCall& call) {
        return call.call == FakeAXCallKind::copyAttributeValue;
    });
    // An assertion that stops the test, because the next lines dereference the iterator.
    ASSERT_NE(read, log.end());
    EXPECT_EQ(read->timeout, 0.05f);
    // The short time-out applies to this one read; afterwards the process default has to be back
    // at 0.5 s.
    EXPECT_EQ(fake.processDefaultTimeout(), 0.5f);

    struct Case {
        std::string what;
        std::function<void()> arrange;
    };
    for (const Case& c :
         {Case{"hung", [&] { fake.setNodeLatency(fake.systemWide(), 1.0); }},
          Case{"not an element", [&] { fake.setAttribute(fake.systemWide(), "AXFocusedApplication", 5); }},
          Case{"untrusted", [&] { fake.setTrusted(false); }}}) {
        c.arrange();
        EXPECT_EQ(AX::keyboardFocusOwnerPid(ax, Duration::seconds(0.05)), std::nullopt) << c.what;
        // The default must also come back when the lookup fails, or later calls would run with the
        // short time-out.
        EXPECT_EQ(fake.processDefaultTimeout(), 0.5f) << c.what;
    }
}

} // namespace
} // namespace kestrova
