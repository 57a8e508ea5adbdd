/*
 * Checks which messages `MailFocus` takes as shown in Mail's reading pane: how many there are, and
 * which web area displays them. The counting test changes the model of a simulated Mail and asks
 * again for each case, while the tests of depth limits and editable areas build their trees node
 * by node. The fixture supplies the fake accessibility tree and the virtual scheduler that the
 * reader works on.
 */
#include "engine/mail/MailFocus.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using platform::AXElement;
using sim::FakeAXNodeId;
using sim::MailScenario;

constexpr Duration timeout = Duration::seconds(0.5);
constexpr Duration span = Duration::seconds(1.0);

struct ReadingPaneTest : ::testing::Test {
    sim::SimScheduler scheduler;
    // The fake tree and the reader are built from the members declared above them, so this order
    // has to stay.
    sim::FakeAX fake{scheduler};
    MailFocus focus{fake, scheduler};
};

struct CountCase {
    std::string name;
    std::function<void(sim::MailModel&)> change;
    // Empty means that no count can be given, which is a different answer from a count of one.
    std::optional<int> count;
};

TEST_F(ReadingPaneTest, CountsTheMessagesOfTheShownConversation) {
    // `std::get` throws unless the front window holds a viewer, so this suits only scenarios whose
    // first window is one.
    const auto viewer = [](sim::MailModel& model, const std::function<void(sim::MailViewer&)>& change) {
        model.change(
            [&](sim::MailState& state) { change(std::get<sim::MailViewer>(state.windows.front().content)); });
    };
    const std::vector<CountCase> cases{
        {"a conversation of three", [](sim::MailModel&) {}, 3},
        {"a message of its own",
         [](sim::MailModel& model) { model.select(MailScenario::viewer, {"<bill@shop.example>"}); }, 1},
        {"not organised by conversation",
         [&](sim::MailModel& model) {
             viewer(model, [](auto& shown) { shown.organizedByConversation = false; });
         },
         1},
        {"no message selected", [](sim::MailModel& model) { model.select(MailScenario::viewer, {}); },
         std::nullopt},
        {"reading pane hidden",
         [&](sim::MailModel& model) { viewer(model, [](auto& shown) { shown.readingPane = false; }); },
         std::nullopt},
        {"a message window",
         [](sim::MailModel& model) {
             // The untouched viewer gives 3, so a count of 1 shows that the new window is the one
             // being read.
             model.openWindow({.content = sim::MailMessageView{"<bill@shop.example>"}});
         },
         1},
    };
    for (const CountCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The pointer difference is the index of the case, giving the pids 100 to 105 on the
        // shared fake. It needs the loop to bind by reference, since a copy would not lie inside
        // the vector.
        sim::SimulatedMail mail(
            fake, MailScenario::defaultMail().pid(100 + static_cast<int>(&test - cases.data())));
        test.change(mail.model());
        EXPECT_EQ(focus.readingPaneMessageCount(mail.pid(), timeout, span), test.count);
    }
}

/// A window built by hand: `depth` plain groups down to the reading-pane container.
struct HandMadePane {
    HandMadePane(sim::FakeAX& fake, int depth) : fake(fake) {
        window = fake.addChild(fake.addApplication(700 + depth), {{"AXRole", "AXWindow"}});
        FakeAXNodeId parent = window;
        // Adds `depth - 1` groups, which puts the container exactly `depth` levels below the
        // window: a depth of 2 gives one group and then the container.
        for (int level = 1; level < depth; ++level) {
            parent = fake.addChild(parent, {{"AXRole", "AXGroup"}});
        }
        container = fake.addChild(parent, {{"AXRole", "AXGroup"}, {"AXIdentifier", "_MAIL_MESSAGE_CONTENT"}});
    }

    FakeAXNodeId webArea(FakeAXNodeId parent, sim::FakeAX::Attributes extra = {}) {
        extra["AXRole"] = "AXWebArea";
        return fake.addChild(parent, extra);
    }

    sim::FakeAX& fake;
    FakeAXNodeId window = 0;
    FakeAXNodeId container = 0;
};

TEST_F(ReadingPaneTest, TheContainerLiesWithinTwelveLevelsOfTheWindow) {
    // The limit applies to the container alone. At depth 12 the web area lies on level 13 and is
    // still found.
    for (const int depth : {12, 13}) {
        HandMadePane pane(fake, depth);
        pane.webArea(pane.container);
        const auto found = focus.readingPaneWebArea(fake.element(pane.window), timeout, span);
        EXPECT_EQ(found.has_value(), depth == 12) << depth;
    }
}

TEST_F(ReadingPaneTest, FindsTheShownMessagesWebAreaNeverAnEditableOne) {
    HandMadePane pane(fake, 2);
    pane.webArea(pane.container, {{"AXEditable", true}});
    const FakeAXNodeId inDraft = pane.webArea(pane.container);
    // An element outside the pane, so that no node holds its own ancestor.
    fake.setAttribute(inDraft, "AXEditableAncestor", fake.element(fake.addApplication(9)));
    const FakeAXNodeId settable = pane.webArea(pane.container);
    fake.setSetter(settable, "AXValue",
                   [](const platform::AXValue&) { return platform::AXErrorCode::success; });
    FakeAXNodeId deep = fake.addChild(pane.container, {{"AXRole", "AXGroup"}});
    const FakeAXNodeId message = pane.webArea(deep, {{"AXEditable", false}});
    // `deep` starts one level below the container and nine more groups take it to level ten, so
    // the web area added after the loop lies on level eleven, one too deep.
    for (int level = 1; level < 10; ++level) {
        deep = fake.addChild(deep, {{"AXRole", "AXGroup"}});
    }
    pane.webArea(deep);

    EXPECT_EQ(fake.nodeOf(*focus.readingPaneWebArea(fake.element(pane.window), timeout, span)), message);
    // What remains is three editable areas and one beyond the depth limit, so the search has
    // nothing to fall back on.
    fake.destroy(message);
    EXPECT_EQ(focus.readingPaneWebArea(fake.element(pane.window), timeout, span), std::nullopt)
        << "ten levels below the container at most";
}

TEST_F(ReadingPaneTest, TheViewersWebAreaIsTheShownMessagesAndAComposeWindowHasNone) {
    sim::SimulatedMail mail(fake, MailScenario::defaultMail().composeWindow());
    const auto web = focus.readingPaneWebArea(fake.element(*mail.facade().node("w1")), timeout, span);
    ASSERT_TRUE(web);
    EXPECT_EQ(fake.nodeOf(*web), mail.facade().node("w1/pane/<plan-3@home.example>/web"));
    EXPECT_EQ(focus.readingPaneWebArea(fake.element(*mail.facade().node("w2")), timeout, span), std::nullopt)
        << "the body of a reply is no reading pane";
}

} // namespace
} // namespace kestrova
