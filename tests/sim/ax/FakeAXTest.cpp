/*
 * Drives a fake of the macOS accessibility API on a simulated clock and checks what its calls
 * answer, cost and log. The fixture builds a small tree of nodes; a test turns a node id into an
 * element, calls the fake with it and compares the error code, the value or the virtual time that
 * passed. Latencies, faults, handlers and trust are set on the fake before the call they should
 * affect. Notifications travel through the scheduler, so an observer hears them only once the
 * clock has been run.
 */
#include "sim/ax/FakeAX.hpp"

#include "sim/scheduler/SimScheduler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace kestrova::sim {
namespace {

using platform::AXElement;
using platform::AXErrorValue;
using platform::AXNull;
using platform::AXValue;
using ::testing::ElementsAre;
namespace code = platform::AXErrorCode;

constexpr std::int32_t mailPid = 501;

// The caller must know that the answer holds an array with an element at this place: at() checks
// the index, but nothing here checks the value or its type.
AXElement elementAt(const platform::AXValueAnswer& answer, std::size_t index) {
    return *answer.value->as<AXValue::Array>()->at(index).as<AXElement>();
}

/// Mail's application with a window holding a button and a field.
struct FakeAXTest : ::testing::Test {
    // Members are built in this order. The fake needs the scheduler, and each node needs the id of
    // its parent, so these lines cannot be rearranged freely.
    SimScheduler scheduler;
    // The label returned here is what the call log records as the calling queue; a call from a
    // test's own body shows as "main".
    FakeAX fake{scheduler, [this] { return scheduler.currentQueueLabel(); }};
    FakeAXNodeId application = fake.addApplication(mailPid);
    FakeAXNodeId window = fake.addChild(application, {{"AXRole", "AXWindow"}, {"AXTitle", "Inbox"}});
    FakeAXNodeId button = fake.addChild(window, {{"AXRole", "AXButton"}});
    FakeAXNodeId field = fake.addChild(window, {{"AXRole", "AXTextField"}, {"AXValue", "hello"}});

    std::vector<FakeAXCallKind> loggedCalls() const {
        std::vector<FakeAXCallKind> calls;
        for (const FakeAXCall& call : fake.callLog()) {
            calls.push_back(call.call);
        }
        return calls;
    }
};

TEST_F(FakeAXTest, ElementsReadAreFreshObjectsOfTheSameNode) {
    const AXElement app = fake.createApplication(mailPid);
    const auto children = fake.copyAttributeValue(app, "AXChildren");
    ASSERT_EQ(children.error, code::success);
    const AXElement first = elementAt(children, 0);
    // Equality follows the node, not the object, so an element read from the tree equals one made
    // from the node's id.
    EXPECT_EQ(first, fake.element(window));
    EXPECT_NE(first, fake.element(button));
    EXPECT_EQ(fake.createApplication(mailPid), app);

    // A time-out set on one object stays with it and its copies, not with other objects of the node.
    const AXElement copy = first;
    fake.setMessagingTimeout(first, 0.25f);
    EXPECT_EQ(copy.object().messagingTimeout(), 0.25f);
    const AXElement again = elementAt(fake.copyAttributeValue(app, "AXChildren"), 0);
    EXPECT_EQ(again, first);
    // Zero stands for an object without a time-out of its own; the object read anew did not
    // inherit the 0.25 set above.
    EXPECT_EQ(again.object().messagingTimeout(), 0.0f);

    const auto parent = fake.copyAttributeValue(first, "AXParent");
    EXPECT_EQ(*parent.value->as<AXElement>(), app);
    // The application is the root of the tree: it knows the attribute but has nothing to put in
    // it, which differs from an unsupported attribute.
    EXPECT_EQ(fake.copyAttributeValue(app, "AXParent").error, code::noValue);
}

TEST_F(FakeAXTest, CallsCostTheirLatencyUpToTheEffectiveTimeOut) {
    fake.setLatency(mailPid, 0.2);
    const AXElement win = fake.element(window);
    EXPECT_EQ(fake.copyAttributeValue(win, "AXTitle").value, AXValue("Inbox"));
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 0.2);

    fake.setLatency(mailPid, std::numeric_limits<double>::infinity()); // hung
    fake.setMessagingTimeout(win, 0.5f);
    // A hung process costs the caller the whole time-out and no more: 0.2 s so far plus 0.5 s
    // makes the 0.7 checked next.
    EXPECT_EQ(fake.copyAttributeValue(win, "AXTitle").error, code::cannotComplete);
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 0.7);

    // Without a time-out of its own an element takes the process default, else 6 s.
    const AXElement other = fake.element(button);
    EXPECT_EQ(fake.performAction(other, "AXPress"), code::cannotComplete);
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 6.7);
    // A time-out set on the system-wide element becomes the process default. The same call on the
    // button, which cost 6 s before (0.7 to 6.7), now costs 1 s and ends at 7.7.
    fake.setMessagingTimeout(fake.createSystemWide(), 1.0f);
    EXPECT_EQ(fake.processDefaultTimeout(), 1.0f);
    EXPECT_EQ(fake.performAction(other, "AXPress"), code::cannotComplete);
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 7.7);

    fake.setNodeLatency(button, 0.1); // a node's own latency stands in for its process's
    // The button has no handler for AXPress, so once its own latency of 0.1 s lets the call
    // through, the answer is about the action and no longer about time.
    EXPECT_EQ(fake.performAction(other, "AXPress"), code::actionUnsupported);
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 7.8);

    const std::vector<FakeAXCall> log = fake.callLog();
    ASSERT_GE(log.size(), 2u);
    // The entry carries the time at which the call began: 7.8 s have passed since, although the
    // call itself took 0.2 s. Its time-out is 6.0 because neither the window nor the process had
    // one set at that point.
    EXPECT_EQ(log.front(), (FakeAXCall{scheduler.now().secondsSince2001 - 7.8, "main", mailPid, window,
                                       FakeAXCallKind::copyAttributeValue, "AXTitle", 6.0f, code::success}));
    EXPECT_EQ(log.back().timeout, 1.0f);
}

TEST_F(FakeAXTest, ADestroyedNodeAnswersInvalidElementToEveryCall) {
    const AXElement win = fake.element(window);
    // The field is a child of the window, so destroying the window below invalidates this element
    // as well.
    const AXElement field_ = fake.element(field);
    // With a handler in place, the error from performAction can only come from the destroyed node
    // and not from an unknown action.
    fake.setAction(window, "AXRaise", [] { return code::success; });
    fake.destroy(window);

    EXPECT_EQ(fake.copyAttributeValue(win, "AXTitle").error, code::invalidUIElement);
    EXPECT_EQ(fake.copyMultipleAttributeValues(field_, {"AXRole"}).error, code::invalidUIElement);
    EXPECT_EQ(fake.copyAttributeValues(win, "AXChildren", 0, 10).error, code::invalidUIElement);
    EXPECT_EQ(fake.attributeValueCount(win, "AXChildren").error, code::invalidUIElement);
    EXPECT_EQ(fake.isAttributeSettable(win, "AXTitle").error, code::invalidUIElement);
    EXPECT_EQ(fake.setAttributeValue(win, "AXTitle", "x"), code::invalidUIElement);
    EXPECT_EQ(fake.copyParameterizedAttributeValue(win, "AXBoundsForRange", AXValue()).error,
              code::invalidUIElement);
    EXPECT_EQ(fake.copyActionNames(win).error, code::invalidUIElement);
    EXPECT_EQ(fake.performAction(win, "AXRaise"), code::invalidUIElement);
    EXPECT_EQ(fake.pid(win).error, code::invalidUIElement);
    // The application outlives its window and answers with an empty array, not with an error.
    EXPECT_EQ(fake.copyAttributeValue(fake.createApplication(mailPid), "AXChildren").value,
              AXValue(AXValue::Array{}));
}

TEST_F(FakeAXTest, AnUntrustedProcessIsRefusedEveryCall) {
    fake.setTrusted(false);
    EXPECT_FALSE(fake.isProcessTrusted(false));
    const AXElement win = fake.element(window);
    EXPECT_EQ(fake.copyAttributeValue(win, "AXTitle").error, code::apiDisabled);
    EXPECT_EQ(fake.copyAttributeValues(win, "AXChildren", 0, 1).error, code::apiDisabled);
    EXPECT_EQ(fake.performAction(win, "AXRaise"), code::apiDisabled);
    EXPECT_EQ(fake.pid(win).error, code::apiDisabled);
    EXPECT_EQ(fake.createObserver(mailPid, scheduler.mainQueue(), [](const AXElement&, const std::string&) {})
                  .error,
              code::apiDisabled);
    EXPECT_DOUBLE_EQ(scheduler.elapsed(), 0); // refused at once
}

TEST_F(FakeAXTest, ArraysAnswerAsThePlatformDoes) {
    const FakeAXNodeId empty = fake.addChild(button, {{"AXRows", AXValue::Array{}}});
    struct Case {
        FakeAXNodeId node;
        std::string attribute;
        std::int64_t index;
        std::int64_t max;
        platform::AXError error;
        std::size_t count;
    };
    // The maximum is cut to what is left: index 0 with room for 10 gives the window's two
    // children. An index equal to the count is already out of range, so index 0 of an empty array
    // is an illegal argument too. A value that is not an array gives the same error, while an
    // attribute the node does not have is unsupported.
    for (const Case& c : {Case{window, "AXChildren", 0, 10, code::success, 2},
                          Case{window, "AXChildren", 1, 1, code::success, 1},
                          Case{window, "AXChildren", 2, 1, code::illegalArgument, 0},
                          Case{window, "AXChildren", -1, 1, code::illegalArgument, 0},
                          Case{empty, "AXRows", 0, 1, code::illegalArgument, 0},
                          Case{empty, "AXChildren", 0, 1, code::illegalArgument, 0},
                          Case{field, "AXValue", 0, 1, code::illegalArgument, 0},
                          Case{field, "AXRows", 0, 1, code::attributeUnsupported, 0}}) {
        const auto answer = fake.copyAttributeValues(fake.element(c.node), c.attribute, c.index, c.max);
        EXPECT_EQ(answer.error, c.error) << c.attribute << " " << c.index;
        if (answer.error == code::success) {
            EXPECT_EQ(answer.value->as<AXValue::Array>()->size(), c.count);
        }
    }
    EXPECT_EQ(fake.attributeValueCount(fake.element(empty), "AXRows").value, 0);
    EXPECT_EQ(fake.attributeValueCount(fake.element(window), "AXChildren").value, 2);
}

TEST_F(FakeAXTest, AHugeArrayBuildsOnlyTheValuesAskedFor) {
    int built = 0;
    // The array is given as a count and a function, so a million children need not exist: asking
    // for 51 values runs the function 51 times.
    fake.setArray(window, "AXChildren", 1'000'000, [&](std::int64_t) {
        ++built;
        return AXValue(fake.element(button));
    });
    const auto answer = fake.copyAttributeValues(fake.element(window), "AXChildren", 0, 51);
    EXPECT_EQ(answer.value->as<AXValue::Array>()->size(), 51u);
    EXPECT_EQ(built, 51);
    EXPECT_EQ(fake.attributeValueCount(fake.element(window), "AXChildren").value, 1'000'000);
}

TEST_F(FakeAXTest, BatchedReadsPutAnErrorValueInPlaceOfAFailedAttribute) {
    // Success without a value is a case of its own: in a batched answer it becomes AXNull, not an
    // error value.
    fake.setGetter(window, "AXFocused", [] { return platform::AXValueAnswer{code::success, std::nullopt}; });
    // A fault without a call kind applies whichever call reads the attribute, here the batched
    // one. It fails AXSize alone; the batch as a whole still succeeds.
    fake.injectFault(window, FakeAXFault{std::nullopt, "AXSize", code::invalidUIElement});
    const auto answer = fake.copyMultipleAttributeValues(fake.element(window),
                                                         {"AXRole", "AXDescription", "AXFocused", "AXSize"});
    ASSERT_EQ(answer.error, code::success);
    EXPECT_EQ(*answer.value, AXValue(AXValue::Array{"AXWindow", AXErrorValue{code::attributeUnsupported},
                                                    AXNull{}, AXErrorValue{code::invalidUIElement}}));
    EXPECT_EQ(fake.callLog().back().attribute, "AXRole,AXDescription,AXFocused,AXSize");

    fake.setBatchAnswer(window, AXValue("not an array"));
    EXPECT_EQ(fake.copyMultipleAttributeValues(fake.element(window), {"AXRole"}).value,
              AXValue("not an array"));
    // Without an attribute name the fault hits the batched call itself, and it takes precedence
    // over the batch answer set above.
    fake.injectFault(window,
                     FakeAXFault{FakeAXCallKind::copyMultipleAttributeValues, std::nullopt, code::failure});
    EXPECT_EQ(fake.copyMultipleAttributeValues(fake.element(window), {"AXRole"}).error, code::failure);
}

TEST_F(FakeAXTest, FaultsSelectByCallAndName) {
    // Both the call and the name must match: another attribute, or another call on the same
    // attribute, still succeeds.
    fake.injectFault(field, FakeAXFault{FakeAXCallKind::copyAttributeValue, "AXValue", code::cannotComplete});
    const AXElement element = fake.element(field);
    EXPECT_EQ(fake.copyAttributeValue(element, "AXValue").error, code::cannotComplete);
    EXPECT_EQ(fake.copyAttributeValue(element, "AXRole").error, code::success);
    EXPECT_EQ(fake.isAttributeSettable(element, "AXValue").error, code::success);
    fake.clearFaults(field);
    EXPECT_EQ(fake.copyAttributeValue(element, "AXValue").value, AXValue("hello"));
}

TEST_F(FakeAXTest, WritesActionsAndParameterisedReadsReachTheirHandlers) {
    std::vector<std::string> heard;
    // Registering a setter is what makes the attribute settable. AXRole has none, so it reports
    // false and a write to it is an illegal argument.
    fake.setSetter(field, "AXValue", [&](const AXValue& value) {
        heard.push_back("set " + *value.as<std::string>());
        fake.setAttribute(field, "AXValue", value); // the handler runs outside the fake's lock
        return code::success;
    });
    fake.setAction(button, "AXPress", [&] {
        heard.push_back("press");
        return code::success;
    });
    fake.setParameterized(field, "AXStringForRange", [](const AXValue& range) {
        return platform::AXValueAnswer{code::success,
                                       AXValue(std::to_string(range.as<platform::AXRange>()->length))};
    });
    const AXElement text = fake.element(field);
    EXPECT_EQ(fake.isAttributeSettable(text, "AXValue").value, true);
    EXPECT_EQ(fake.isAttributeSettable(text, "AXRole").value, false);
    EXPECT_EQ(fake.setAttributeValue(text, "AXValue", "bye"), code::success);
    EXPECT_EQ(fake.setAttributeValue(text, "AXRole", "x"), code::illegalArgument);
    EXPECT_EQ(fake.copyAttributeValue(text, "AXValue").value, AXValue("bye"));
    EXPECT_EQ(fake.performAction(fake.element(button), "AXPress"), code::success);
    EXPECT_THAT(fake.copyActionNames(fake.element(button)).value, ElementsAre("AXPress"));
    EXPECT_EQ(fake.copyParameterizedAttributeValue(text, "AXStringForRange", platform::AXRange{0, 3}).value,
              AXValue("3"));
    EXPECT_THAT(heard, ElementsAre("set bye", "press"));
    EXPECT_EQ(fake.pid(text).value, mailPid);
}

TEST_F(FakeAXTest, AnApplicationWithoutAProcessCannotComplete) {
    // An element can be made for a process id that has no application yet. It is matched when it
    // is used, so the same object starts to answer after addApplication.
    const AXElement ghost = fake.createApplication(999);
    EXPECT_EQ(fake.copyAttributeValue(ghost, "AXRole").error, code::cannotComplete);
    fake.addApplication(999);
    EXPECT_EQ(fake.copyAttributeValue(ghost, "AXRole").value, AXValue("AXApplication"));
}

TEST_F(FakeAXTest, ObserversHearOnTheirQueueUntilStopped) {
    auto actions = scheduler.makeSerialQueue("Kestrova.actions", platform::QualityOfService::userInitiated);
    std::vector<std::string> heard;
    auto made = fake.createObserver(mailPid, actions, [&](const AXElement& element, const std::string& name) {
        heard.push_back(name + " on " + scheduler.currentQueueLabel() +
                        (element == fake.element(field) ? " from the field" : " from elsewhere"));
    });
    ASSERT_EQ(made.error, code::success);
    auto observer = made.value;
    // Registering on the application also hears the focus change posted on the field, and the
    // handler receives the field as the element. The AXValueChanged registration covers the field
    // alone, so the button's is not heard.
    EXPECT_EQ(observer->addNotification(fake.createApplication(mailPid), "AXFocusedUIElementChanged"),
              code::success);
    EXPECT_EQ(observer->addNotification(fake.element(field), "AXValueChanged"), code::success);
    EXPECT_EQ(observer->addNotification(fake.element(field), "AXUIElementDestroyed"), code::success);

    fake.postNotification(field, "AXFocusedUIElementChanged");
    fake.postNotification(field, "AXValueChanged");
    fake.postNotification(button, "AXValueChanged"); // not registered there
    EXPECT_TRUE(heard.empty());
    scheduler.runUntilIdle();
    EXPECT_THAT(heard, ElementsAre("AXFocusedUIElementChanged on Kestrova.actions from the field",
                                   "AXValueChanged on Kestrova.actions from the field"));

    // Destroying the field and posting from the window both put a notification on its way. stop()
    // comes before the scheduler runs, so neither arrives and the count stays at 2.
    fake.destroy(field);
    fake.postNotification(window, "AXFocusedUIElementChanged");
    observer->stop(); // also drops what is already on its way
    scheduler.runUntilIdle();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(observer->removeNotification(fake.element(button), "AXValueChanged"), code::illegalArgument);
}

} // namespace
} // namespace kestrova::sim
