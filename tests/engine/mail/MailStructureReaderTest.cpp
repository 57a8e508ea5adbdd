/*
 * Checks how MailStructureReader turns the accessibility elements of Mail's focused window into a
 * tree of roles, subroles and identifiers. One test reads the simulated Mail, the others a small
 * window that the fixture builds in a fake accessibility tree and that tests widen, deepen or
 * break before calling read(). The application's AXFocusedWindow attribute leads the reader to
 * that window, so it has to be set first. The results show where the walk stops, by depth, width,
 * node count or time, and which of these stops count as truncation.
 */
#include "engine/mail/MailStructureReader.hpp"

#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using sim::FakeAXCallKind;
using sim::FakeAXFault;
using sim::FakeAXNodeId;
using Status = MailStructureReading::Status;

constexpr std::int32_t pid = 612;

// Counts the node itself plus its whole subtree, so a window without children gives 1. The window
// is thus included when the result is compared with maxNodes.
int countNodes(const AXStructureNode& node) {
    int count = 1;
    for (const AXStructureNode& child : node.children) {
        count += countNodes(child);
    }
    return count;
}

/// Every text of the tree, depth first.
void collectTexts(const AXStructureNode& node, std::vector<std::string>& texts) {
    for (const auto& text : {node.role, node.subrole, node.identifier}) {
        if (text) {
            texts.push_back(*text);
        }
    }
    for (const AXStructureNode& child : node.children) {
        collectTexts(child, texts);
    }
}

/// A hand-built window, to reach each limit of the walk.
struct MailStructureReaderTest : ::testing::Test {
    // Members are initialised in this order, and each needs the one before: the fake takes the
    // scheduler, the application lives in the fake and the window hangs below the application.
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    FakeAXNodeId application = fake.addApplication(pid);
    FakeAXNodeId window = fake.addChild(application, {{"AXRole", "AXWindow"}, {"AXIdentifier", "viewer"}});

    MailStructureReaderTest() { fake.setAttribute(application, "AXFocusedWindow", fake.element(window)); }

    MailStructureReading read() { return MailStructureReader::read(fake, scheduler, pid); }
    /// A chain of `length` elements below `top`; answers the last.
    FakeAXNodeId chain(FakeAXNodeId top, int length) {
        // A length of 0 adds nothing and answers `top` itself.
        FakeAXNodeId node = top;
        for (int level = 0; level < length; ++level) {
            node = fake.addChild(node, {{"AXRole", "AXGroup"}});
        }
        return node;
    }
};

TEST_F(MailStructureReaderTest, ReadsTheSimulatedMailsWindowWithoutAnyOfItsMail) {
    sim::SimulatedMail mail{fake, sim::MailScenario::defaultMail()};
    const MailStructureReading reading = MailStructureReader::read(fake, scheduler, mail.pid());
    EXPECT_EQ(reading.status, Status::read);
    ASSERT_TRUE(reading.focus.has_value());
    EXPECT_EQ(reading.focus->identifier, "Mail.messageList");
    EXPECT_EQ(reading.focusCheck, (FocusCrossCheck{true, true, true, true}));
    ASSERT_TRUE(reading.window.has_value());
    EXPECT_EQ(reading.window->role, "AXWindow");
    EXPECT_EQ(reading.window->subrole, "AXStandardWindow");
    EXPECT_FALSE(reading.truncated);

    std::vector<std::string> texts;
    collectTexts(*reading.window, texts);
    // Finding a known identifier first proves that texts were collected; with an empty list the
    // checks for leaked mail below would pass without testing anything.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Mail.messageList"), texts.end());
    for (const sim::MailMessage& message : mail.model().state().messages) {
        for (const std::string& text : texts) {
            EXPECT_EQ(text.find(message.messageId), std::string::npos);
            EXPECT_EQ(text.find(message.subject), std::string::npos);
            EXPECT_EQ(text.find(message.sender), std::string::npos);
        }
    }
}

TEST_F(MailStructureReaderTest, AnUntrustedProcessAsksMailNothing) {
    fake.setTrusted(false);
    // Drops the calls logged so far, so that the loop below judges only what the read itself asks.
    fake.clearCallLog();
    EXPECT_EQ(read(), (MailStructureReading{Status::accessibilityNotGranted, {}, {}, {}, false}));
    for (const sim::FakeAXCall& call : fake.callLog()) {
        EXPECT_EQ(call.call, FakeAXCallKind::isProcessTrusted);
    }
}

TEST_F(MailStructureReaderTest, WithoutAFocusedWindowNoTreeIsRead) {
    fake.removeAttribute(application, "AXFocusedWindow");
    const MailStructureReading reading = read();
    EXPECT_EQ(reading.status, Status::noFocusedWindow);
    EXPECT_FALSE(reading.focusCheck || reading.window || reading.truncated);
}

TEST_F(MailStructureReaderTest, AWideElementListsSixtyChildrenAndItsWholeCount) {
    for (int index = 0; index < 100; ++index) {
        fake.addChild(window, {{"AXRole", "AXRow"}});
    }
    const MailStructureReading reading = read();
    // The two numbers differ on purpose: childCount tells how many children the element has,
    // `children` holds just the first sixty. Cutting the width this way does not set `truncated`.
    EXPECT_EQ(reading.window->childCount, 100);
    EXPECT_EQ(reading.window->children.size(), 60u);
    EXPECT_FALSE(reading.truncated);
}

TEST_F(MailStructureReaderTest, TheDeepestLevelKeepsItsCountButNoChildren) {
    // The chain has to be longer than maxDepth, so that the last node kept still has a child,
    // which is counted but not listed.
    chain(window, 16);
    const MailStructureReading reading = read();
    const AXStructureNode* node = &*reading.window;
    for (int depth = 0; depth < MailStructureReader::maxDepth; ++depth) {
        ASSERT_EQ(node->children.size(), 1u) << depth;
        node = &node->children.front();
    }
    EXPECT_EQ(node->childCount, 1);
    EXPECT_TRUE(node->children.empty());
    EXPECT_FALSE(reading.truncated);
}

TEST_F(MailStructureReaderTest, TheNodeLimitKeepsTheFirstNodesInOrder) {
    // Sixty groups of sixty rows stay within the width limit at both levels, so only the node
    // limit can cut this tree of 1 + 60 * 61 = 3661 elements.
    for (int group = 0; group < 60; ++group) {
        const FakeAXNodeId parent = fake.addChild(window, {{"AXIdentifier", std::to_string(group)}});
        for (int row = 0; row < 60; ++row) {
            fake.addChild(parent, {{"AXRole", "AXRow"}});
        }
    }
    const MailStructureReading reading = read();
    EXPECT_TRUE(reading.truncated);
    EXPECT_EQ(countNodes(*reading.window), MailStructureReader::maxNodes);
    // 1 window + 49 full groups of 61 nodes = 2990, then the 50th group with 9 of its rows.
    ASSERT_EQ(reading.window->children.size(), 50u);
    // Groups are numbered from 0, so the fiftieth is "49".
    EXPECT_EQ(reading.window->children.back().identifier, "49");
    EXPECT_EQ(reading.window->children.back().children.size(), 9u);
}

TEST_F(MailStructureReaderTest, TheDeadlineStopsTheWalk) {
    for (int index = 0; index < 40; ++index) {
        fake.addChild(window, {{"AXRole", "AXRow"}});
    }
    // Each answer now costs virtual time, and the walk runs out of it among the 40 rows. The rows
    // read by then are kept, and unlike the width limit this stop does set `truncated`.
    fake.setLatency(pid, 0.1);
    const MailStructureReading reading = read();
    EXPECT_TRUE(reading.truncated);
    EXPECT_LT(reading.window->children.size(), 40u);
}

TEST_F(MailStructureReaderTest, AnUnreadableElementIsMarkedAndNotEntered) {
    const FakeAXNodeId broken = fake.addChild(window, {{"AXRole", "AXGroup"}});
    fake.addChild(broken, {{"AXRole", "AXButton"}});
    // Only the combined attribute read fails. The child count is still known, so the expected node
    // has no texts, a count of 1, no listed children and the unreadable mark.
    fake.injectFault(broken, FakeAXFault{FakeAXCallKind::copyMultipleAttributeValues, std::nullopt,
                                         platform::AXErrorCode::cannotComplete});
    const MailStructureReading reading = read();
    ASSERT_EQ(reading.window->children.size(), 1u);
    EXPECT_EQ(reading.window->children.front(),
              AXStructureNode(std::nullopt, std::nullopt, std::nullopt, 1, {}, true));
}

TEST_F(MailStructureReaderTest, TheCrossCheckWalksUpAtMostFortyElements) {
    struct Case {
        std::string name;
        // Takes the fixture so that each chain is built just before its own read. The chains of
        // earlier cases stay in the tree, and AXFocusedUIElement is moved to the newest one.
        std::function<FakeAXNodeId(MailStructureReaderTest&)> focused;
        std::optional<bool> reaches;
    };
    const std::vector<Case> cases{
        {"39 levels below the window", [](MailStructureReaderTest& t) { return t.chain(t.window, 39); },
         true},
        {"41 levels below the window", [](MailStructureReaderTest& t) { return t.chain(t.window, 41); },
         false},
        {"ancestors that end at the application",
         [](MailStructureReaderTest& t) { return t.chain(t.application, 3); }, false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const FakeAXNodeId focused = entry.focused(*this);
        fake.setAttribute(focused, "AXFocused", true);
        fake.setAttribute(application, "AXFocusedUIElement", fake.element(focused));
        const MailStructureReading reading = read();
        ASSERT_TRUE(reading.focusCheck.has_value());
        EXPECT_EQ(reading.focusCheck->focusedClaimsFocus, true);
        // With 39 levels the window is 39 parent steps above the focused element, with 41 it lies
        // beyond the limit. Ancestors that end without meeting the window give false, not an empty
        // value.
        EXPECT_EQ(reading.focusCheck->focusedReachesWindow, entry.reaches);
        EXPECT_FALSE(reading.focusCheck->hasMessageList);
        EXPECT_FALSE(reading.focusCheck->messageListClaimsFocus.has_value());
    }
}

} // namespace
} // namespace kestrova
