/*
 * Checks how `MailFocus` describes the focused element, finds the message list of a window and
 * keeps both within a time budget. The first fixture reads a simulated Mail. `ListSearchTest`
 * starts from a bare window to test the limits of the search, and `FocusTreeTest` builds on it by
 * linking a focused element and window to the application. Time is virtual, so latencies and
 * deadlines can be compared with exact numbers, and the call log of the fake shows which calls a
 * read made. Tests clear that log where earlier calls would blur the answer.
 */
#include "engine/mail/MailFocus.hpp"

#include "core/commands/CommandContextRules.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace kestrova {
namespace {

using platform::AXElement;
using platform::AXErrorValue;
using platform::AXValue;
using sim::FakeAXCall;
using sim::FakeAXCallKind;
using sim::FakeAXFault;
using sim::FakeAXNodeId;
using sim::MailOverlay;
using sim::MailScenario;
using sim::MailWindowFocus;
using ::testing::ElementsAre;
namespace code = platform::AXErrorCode;

constexpr Duration focusKeyPathTimeout = Duration::seconds(0.05);
// Not handed to `snapshot`: the reader has to choose this span itself from the time-out above, and
// the tests hold it against the clock.
constexpr Duration focusKeyPathSpan = Duration::seconds(0.15);

// Leaves out the calls that only create an element or set its time-out, so that what remains are
// the calls that wait for an answer from the application.
bool messages(const FakeAXCall& call) {
    return call.call != FakeAXCallKind::setMessagingTimeout &&
           call.call != FakeAXCallKind::createApplication && call.call != FakeAXCallKind::createSystemWide;
}

/// The simulated Mail, read by one `MailFocus` on the virtual clock.
struct MailFocusTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    MailFocus focus{fake, scheduler};
    std::unique_ptr<sim::SimulatedMail> mail;

    // Clears the log after building, so that it holds only what the reader does. `focus` is not
    // renewed, so its cached lists outlive a second `start` in the same test.
    void start(const MailScenario& scenario) {
        mail = std::make_unique<sim::SimulatedMail>(fake, scenario);
        fake.clearCallLog();
    }
    double clock() const { return scheduler.now().secondsSince2001; }
    // Needs an earlier `start` and a key that exists, because the result of the look-up is
    // dereferenced unchecked.
    AXElement node(const std::string& key) const { return fake.element(*mail->facade().node(key)); }
    AXElement viewer() const { return node("w1"); }
    std::optional<FocusSnapshot> keyPathSnapshot() {
        return focus.snapshot(mail->pid(), focusKeyPathTimeout);
    }
    std::size_t messagingCalls() const {
        const auto log = fake.callLog();
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), messages));
    }
    /// Whether a call read the children of `element`.
    bool childrenRead(const AXElement& element) const {
        const auto log = fake.callLog();
        return std::any_of(log.begin(), log.end(), [&](const FakeAXCall& call) {
            // Matches a read of the child list itself. A batch read of several attributes is
            // another call kind and does not count here.
            return call.call == FakeAXCallKind::copyAttributeValues && call.attribute == "AXChildren" &&
                   call.node == fake.nodeOf(element);
        });
    }
};

struct FocusStateCase {
    std::string name;
    std::function<void(MailScenario&)> arrange;
    // Empty when the snapshot can be read but no command context may follow from it.
    std::optional<CommandContext> context;
};

TEST_F(MailFocusTest, EachFocusStateGivesTheContextItNames) {
    const std::vector<FocusStateCase> cases{
        {"message list", [](MailScenario&) {}, CommandContext::messageList},
        {"list behind a stale search field",
         [](MailScenario& mail) { mail.focus(MailWindowFocus::staleSearchField); },
         CommandContext::messageList},
        {"reading pane", [](MailScenario& mail) { mail.focus(MailWindowFocus::message); },
         CommandContext::readingPane},
        {"message window", [](MailScenario& mail) { mail.messageWindow(); }, CommandContext::messageWindow},
        {"search field", [](MailScenario& mail) { mail.focus(MailWindowFocus::searchField); }, std::nullopt},
        {"sidebar", [](MailScenario& mail) { mail.focus(MailWindowFocus::sidebar); }, std::nullopt},
        {"compose body", [](MailScenario& mail) { mail.composeWindow(); }, std::nullopt},
        {"compose subject", [](MailScenario& mail) { mail.composeWindow(MailWindowFocus::subjectField); },
         std::nullopt},
        {"open menu", [](MailScenario& mail) { mail.openMenu("Mail.menuBar.messageMenu"); }, std::nullopt},
        {"sheet", [](MailScenario& mail) { mail.overlay(MailOverlay::sheet); }, std::nullopt},
        {"popover", [](MailScenario& mail) { mail.overlay(MailOverlay::popover); }, std::nullopt},
        {"dialog", [](MailScenario& mail) { mail.dialog(); }, std::nullopt},
        {"another window took focus", [](MailScenario& mail) { mail.anotherWindow(); }, std::nullopt},
    };
    for (const FocusStateCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        MailScenario scenario = MailScenario::defaultMail();
        entry.arrange(scenario);
        // A tree and a reader for this case alone keep cached lists and windows of earlier cases
        // out. The scheduler is shared and its clock runs on, which is why the time is measured
        // from `before`.
        sim::FakeAX ax{scheduler};
        sim::SimulatedMail shown{ax, scenario};
        // At one millisecond a call, the span of 0.15 s leaves room for about 150 calls, so a read
        // that walks too much of the tree shows up as a time overrun.
        ax.setLatency(shown.pid(), 0.001);
        MailFocus reader{ax, scheduler};
        const double before = clock();
        const std::optional<FocusSnapshot> snapshot = reader.snapshot(shown.pid(), focusKeyPathTimeout);
        EXPECT_LE(clock() - before, focusKeyPathSpan.inSeconds());
        // Without this check, a failed read could pass for one of the cases that expect no
        // context.
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_EQ(CommandContextClassifier::classify(snapshot), entry.context);
    }
}

TEST_F(MailFocusTest, TheListSnapshotCarriesItsWindowFacts) {
    start(MailScenario::defaultMail());
    const auto snapshot = keyPathSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->role, "AXTable");
    EXPECT_EQ(snapshot->identifier, "Mail.messageList");
    // The ancestors run from the nearest outwards and stop short of the window, which is reported
    // by the flag below instead.
    EXPECT_THAT(snapshot->ancestorRoles, ElementsAre("AXScrollArea", "AXSplitGroup"));
    EXPECT_TRUE(snapshot->ancestorWalkReachedWindow);
    EXPECT_EQ(snapshot->windowSubrole, "AXStandardWindow");
    EXPECT_TRUE(snapshot->windowHasMessageList);
    EXPECT_FALSE(snapshot->windowLacksMessageList || snapshot->modalUIOpen ||
                 snapshot->readPastStaleSearchField);
}

TEST_F(MailFocusTest, ReadsPastASearchFieldOnlyWhenTheListClaimsFocus) {
    start(MailScenario::defaultMail().focus(MailWindowFocus::staleSearchField));
    auto snapshot = keyPathSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->identifier, "Mail.messageList");
    EXPECT_TRUE(snapshot->readPastStaleSearchField);

    // Here the list does not claim focus, so the search field has to be reported as it is,
    // editable and not read past.
    start(MailScenario::defaultMail().focus(MailWindowFocus::searchField));
    snapshot = keyPathSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(snapshot->identifier, "Mail.searchField");
    EXPECT_TRUE(snapshot->isEditable);
    EXPECT_FALSE(snapshot->readPastStaleSearchField);
}

TEST_F(MailFocusTest, ReadsNeitherChildrenNorListWhenNoContextCouldFollow) {
    start(MailScenario::defaultMail().focus(MailWindowFocus::sidebar));
    const auto snapshot = keyPathSnapshot();
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_FALSE(childrenRead(viewer()));
    // Both flags false means that nobody looked. A search that ended without a list would set
    // `windowLacksMessageList`.
    EXPECT_FALSE(snapshot->windowHasMessageList || snapshot->windowLacksMessageList);

    // The counter-check: with the list focused, the children of the same window are read, so
    // `childrenRead` can tell the two cases apart.
    start(MailScenario::defaultMail());
    ASSERT_TRUE(keyPathSnapshot().has_value());
    EXPECT_TRUE(childrenRead(viewer()));
}

TEST_F(MailFocusTest, ASlowMailGivesASnapshotOrNothingAndNoCallOutlastsTheBudget) {
    // The slowest latency stays just under the time-out of 0.05 s, so no single call fails, yet
    // three calls already use 0.147 s of the 0.15 s span.
    for (const double latency : {0.004, 0.01, 0.03, 0.049}) {
        SCOPED_TRACE(latency);
        start(MailScenario::defaultMail());
        fake.setLatency(mail->pid(), latency);
        const double before = clock();
        const auto snapshot = keyPathSnapshot();
        const double deadline = before + focusKeyPathSpan.inSeconds();
        EXPECT_LE(clock(), deadline + 1e-9);
        for (const FakeAXCall& call : fake.callLog()) {
            if (messages(call)) {
                // The time-out of a call has to shrink with the time left: a call made 0.12 s into
                // the read may wait 0.03 s at most, not the usual 0.05 s.
                EXPECT_LE(call.time + call.timeout, deadline + 1e-6) << call.attribute;
            }
        }
        if (snapshot) {
            EXPECT_EQ(snapshot->identifier, "Mail.messageList");
            // A read cut short may leave both flags false, but it must not claim both at once.
            EXPECT_FALSE(snapshot->windowHasMessageList && snapshot->windowLacksMessageList);
        }
    }
}

TEST_F(MailFocusTest, AKeyPathTimeOutGetsTheShortSpanAndLongerOnesFourTimeOuts) {
    struct Case {
        double timeout;
        double span;
    };
    // The short time-out gets three times its length, 0.15 s, and the longer one four times, 0.4
    // s.
    for (const Case entry : {Case{0.05, 0.15}, Case{0.1, 0.4}}) {
        SCOPED_TRACE(entry.timeout);
        start(MailScenario::defaultMail());
        // Each call ends just in time, so only the span ends the read.
        fake.setLatency(mail->pid(), 0.9 * entry.timeout);
        const double before = clock();
        EXPECT_FALSE(focus.snapshot(mail->pid(), Duration::seconds(entry.timeout)).has_value());
        EXPECT_LE(clock() - before, entry.span + 1e-9);
        // The lower bound catches a read that stops too early. With calls of 0.09 s the longer
        // case must pass 0.3 s, which takes four calls.
        EXPECT_GT(clock() - before, entry.span - entry.timeout);
    }
}

TEST_F(MailFocusTest, AHungMailEndsAtTheFirstTimeOut) {
    start(MailScenario::defaultMail());
    fake.setLatency(mail->pid(), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(keyPathSnapshot().has_value());
    // One unanswered call is enough to stop, although two thirds of the span would still be left
    // for more.
    EXPECT_EQ(messagingCalls(), 1u);
}

TEST_F(MailFocusTest, AnInfiniteBudgetKeepsEveryTimeOutAtItsCap) {
    start(MailScenario::defaultMail());
    // With no end to the remaining time, the cap of 0.25 s is the only thing that can limit a
    // call.
    ASSERT_TRUE(focus.snapshot(mail->pid(), Duration::seconds(0.25), Duration::infinite()).has_value());
    for (const FakeAXCall& call : fake.callLog()) {
        if (call.call == FakeAXCallKind::setMessagingTimeout) {
            EXPECT_FLOAT_EQ(call.timeout, 0.25f);
        }
    }
}

// Message-list search.

TEST_F(MailFocusTest, TheSearchFindsTheListOrSaysWhyNot) {
    struct Case {
        std::string name;
        std::function<void(MailScenario&)> arrange;
        // Index of the alternative in `ListSearch`: 0 is `Found`, 1 is `Absent` and 2 is `GaveUp`.
        // Reordering the variant would change what these numbers mean.
        std::size_t answer;
    };
    const std::vector<Case> cases{
        {"default", [](MailScenario&) {}, 0},
        {"too deep", [](MailScenario& mail) { mail.listBeyondSearchDepth(); }, 1},
        {"too far", [](MailScenario& mail) { mail.listBeyondSearchElements(); }, 2},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        MailScenario scenario = MailScenario::defaultMail();
        entry.arrange(scenario);
        start(scenario);
        EXPECT_EQ(
            focus.messageListSearch(viewer(), Duration::seconds(0.5), false, Duration::seconds(10.0)).index(),
            entry.answer);
    }
}

TEST_F(MailFocusTest, CachedLookUpsWithinTheLifetimeMakeNoCall) {
    start(MailScenario::defaultMail());
    const auto first =
        focus.messageListSearch(viewer(), Duration::seconds(0.5), true, Duration::seconds(1.0));
    ASSERT_TRUE(std::holds_alternative<MailFocus::Found>(first));
    const double searched = clock();
    struct Case {
        double age;
        bool searches;
    };
    // An answer still serves at an age of exactly 2 s and is searched anew just after. The
    // look-ups at 1 s and 2 s must not renew its age, or the last case would make no call.
    for (const Case entry : {Case{1.0, false}, Case{2.0, false}, Case{2.001, true}}) {
        scheduler.runUntil(platform::AbsoluteTime{searched + entry.age});
        fake.clearCallLog();
        EXPECT_EQ(focus.messageListSearch(viewer(), Duration::seconds(0.5), true, Duration::seconds(1.0)),
                  first)
            << entry.age;
        EXPECT_EQ(messagingCalls() > 0, entry.searches) << entry.age;
    }
}

TEST_F(MailFocusTest, AFifthWindowPushesOutTheOldestAndGivingUpIsNeverCached) {
    sim::FakeAX ax{scheduler};
    MailFocus reader{ax, scheduler};
    const FakeAXNodeId app = ax.addApplication(7);
    std::vector<FakeAXNodeId> windows;
    // The cache holds four windows, so storing the fifth drops `windows[0]` and leaves
    // `windows[1]` as the oldest one kept.
    for (int index = 0; index < 5; ++index) {
        windows.push_back(ax.addChild(app, {{"AXRole", "AXWindow"}}));
        ax.addChild(windows.back(), {{"AXRole", "AXTable"}, {"AXIdentifier", "Mail.messageList"}});
        reader.messageListSearch(ax.element(windows.back()), Duration::seconds(0.5), true,
                                 Duration::seconds(1.0));
    }
    EXPECT_FALSE(reader.cachedList(ax.element(windows[0]), scheduler.now()).has_value());
    EXPECT_TRUE(reader.cachedList(ax.element(windows[1]), scheduler.now()).has_value());

    const FakeAXNodeId hung = ax.addChild(app, {{"AXRole", "AXWindow"}});
    // A window that does not answer makes the search give up at its time-out instead of reporting
    // the list as absent.
    ax.setNodeLatency(hung, std::numeric_limits<double>::infinity());
    EXPECT_EQ(
        reader.messageListSearch(ax.element(hung), Duration::seconds(0.05), true, Duration::seconds(0.1)),
        MailFocus::ListSearch{MailFocus::GaveUp{}});
    // Giving up says nothing about the window, so keeping it would block a later search that might
    // succeed.
    EXPECT_FALSE(reader.cachedList(ax.element(hung), scheduler.now()).has_value());
}

/// A bare window whose tree a test builds to put the list where it wants.
struct ListSearchTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    MailFocus focus{fake, scheduler};
    // The initialisers run in this order after `fake` is ready, so a test begins with application
    // 7 and one empty window.
    FakeAXNodeId app = fake.addApplication(7);
    FakeAXNodeId window = fake.addChild(app, {{"AXRole", "AXWindow"}});

    /// A chain of `length` groups below `parent`; answers the last.
    FakeAXNodeId chain(FakeAXNodeId parent, int length, const std::string& role = "AXGroup") {
        // A length of 0 adds nothing and answers `parent` itself.
        for (int index = 0; index < length; ++index) {
            parent = fake.addChild(parent, {{"AXRole", role}});
        }
        return parent;
    }
    FakeAXNodeId addList(FakeAXNodeId parent) {
        return fake.addChild(parent, {{"AXRole", "AXTable"}, {"AXIdentifier", "Mail.messageList"}});
    }
    MailFocus::ListSearch search(double budget = 10.0) {
        // Passing `false` ignores a cached answer and walks the tree again, so a test may change
        // the tree between two searches. The new answer is still stored, which the test of
        // `messageListPresence` relies on.
        return focus.messageListSearch(fake.element(window), Duration::seconds(0.5), false,
                                       Duration::seconds(budget));
    }
    MailFocus::ListSearch found(FakeAXNodeId list) const { return MailFocus::Found{fake.element(list)}; }
    /// An attribute naming `target`, looked up at each read so that nodes never hold each other.
    void link(FakeAXNodeId node, const std::string& name, FakeAXNodeId target) {
        // Capturing `this` holds because the getter is kept by `fake`, a member of the same
        // fixture.
        fake.setGetter(node, name, [this, target] {
            return platform::AXValueAnswer{code::success, AXValue{fake.element(target)}};
        });
    }
};

TEST_F(ListSearchTest, LooksTwelveLevelsDownAndNoFurther) {
    // Eleven groups put the list on level twelve, the last one searched.
    const FakeAXNodeId atTwelve = addList(chain(window, 11));
    EXPECT_EQ(search(), found(atTwelve));

    // Without its identifier the table no longer counts as the list, and the real one now lies
    // below it on level thirteen.
    fake.removeAttribute(atTwelve, "AXIdentifier");
    addList(atTwelve);
    EXPECT_EQ(search(), MailFocus::ListSearch{MailFocus::Absent{}});
}

TEST_F(ListSearchTest, NeverEntersWebAreasRowsOrCells) {
    // The lists are on level two, well within the depth limit, so only the role of their parent
    // keeps them from being found. Leaving such a branch out still counts as a complete search,
    // hence `Absent` and not `GaveUp`.
    for (const char* role : {"AXWebArea", "AXRow", "AXCell"}) {
        addList(chain(window, 1, role));
    }
    EXPECT_EQ(search(), MailFocus::ListSearch{MailFocus::Absent{}});
}

TEST_F(ListSearchTest, NeverTakesTheWindowForTheList) {
    fake.setAttribute(window, "AXRole", "AXTable");
    fake.setAttribute(window, "AXIdentifier", "Mail.messageList");
    EXPECT_EQ(search(), MailFocus::ListSearch{MailFocus::Absent{}});
}

TEST_F(ListSearchTest, SkipsAnElementThatWentAwayAndStopsAtOtherFailures) {
    // Added before the branch with the list, so that the search meets the faulty element first. In
    // the other order the list could be found before the fault matters.
    const FakeAXNodeId gone = chain(window, 1);
    const FakeAXNodeId list = addList(chain(window, 1));
    // `invalidUIElement` means that the element no longer exists, so it cannot hold the list and
    // the search goes on.
    fake.injectFault(gone,
                     {FakeAXCallKind::copyMultipleAttributeValues, std::nullopt, code::invalidUIElement});
    EXPECT_EQ(search(), found(list));

    fake.clearFaults(gone);
    // Any list below an element that failed this way would go unseen, so the search may not say
    // that there is none.
    fake.injectFault(gone, {FakeAXCallKind::copyMultipleAttributeValues, std::nullopt, code::failure});
    EXPECT_EQ(search(), MailFocus::ListSearch{MailFocus::GaveUp{}});
}

TEST_F(ListSearchTest, GivesUpBeyondTwoThousandElementsOrWithoutTime) {
    // Ten groups with 200 texts each make 2010 elements, more than the limit of 2000. The list
    // behind them is on level three, so depth plays no part.
    for (int group = 0; group < 10; ++group) {
        const FakeAXNodeId wide = chain(window, 1);
        for (int index = 0; index < 200; ++index) {
            fake.addChild(wide, {{"AXRole", "AXStaticText"}});
        }
    }
    addList(chain(window, 2));
    EXPECT_EQ(search(), MailFocus::ListSearch{MailFocus::GaveUp{}});

    fake.clearCallLog();
    // Five milliseconds are too little even to begin, so the search gives up without making a
    // call.
    EXPECT_EQ(search(0.005), MailFocus::ListSearch{MailFocus::GaveUp{}});
    EXPECT_TRUE(fake.callLog().empty());
}

TEST_F(ListSearchTest, PresenceAnswersFromTheCacheOrASearchThatIsNotKept) {
    const FakeAXNodeId list = addList(window);
    const AXBudget budget = AXBudget::starting(scheduler, Duration::seconds(1.0), Duration::seconds(0.5),
                                               Duration::seconds(0.005));
    EXPECT_EQ(focus.messageListPresence(fake.element(window), budget), true);
    // The search made for `messageListPresence` found the list but left the cache as it was.
    EXPECT_FALSE(focus.cachedList(fake.element(window), scheduler.now()).has_value());

    // `search` now stores that the window has no list, and the answer below comes from that entry
    // without a call.
    fake.removeAttribute(list, "AXIdentifier");
    search();
    fake.clearCallLog();
    EXPECT_EQ(focus.messageListPresence(fake.element(window), budget), false);
    EXPECT_TRUE(fake.callLog().empty());
    // A budget with no time left. It is tried on `app`, because the cached answer for `window`
    // would be given without needing time. Running out throws, so it cannot be mistaken for a
    // missing list.
    const AXBudget spent = AXBudget::starting(scheduler, Duration::seconds(0.0), Duration::seconds(0.5),
                                              Duration::seconds(0.005));
    EXPECT_THROW(focus.messageListPresence(fake.element(app), spent), AXBudget::OutOfTime);
}

// Snapshots of hand-made trees: what Mail's own tree never shows.

struct FocusTreeTest : ListSearchTest {
    // The base fixture is complete by now, so `app` and `window` already exist.
    FocusTreeTest() {
        fake.setAttribute(window, "AXSubrole", "AXStandardWindow");
        link(app, "AXFocusedWindow", window);
    }
    /// A non-editable element below `parent` in the window, made the focused element.
    FakeAXNodeId focusOn(FakeAXNodeId parent, sim::FakeAX::Attributes attributes = {{"AXRole", "AXRow"}}) {
        const FakeAXNodeId focused = fake.addChild(parent, std::move(attributes));
        link(focused, "AXWindow", window);
        // Moves the focus by replacing the link on the application. Elements focused earlier stay
        // in the tree, so a test can call this in a loop.
        link(app, "AXFocusedUIElement", focused);
        return focused;
    }
    std::optional<FocusSnapshot> snapshot() {
        return focus.snapshot(7, Duration::seconds(0.25), Duration::seconds(1));
    }
};

TEST_F(FocusTreeTest, AFailedRoleGivesNothingAndAMissingOneNoRole) {
    const FakeAXNodeId focused = focusOn(window, {});
    const auto roleless = snapshot();
    ASSERT_TRUE(roleless.has_value());
    EXPECT_EQ(roleless->role, std::nullopt);

    // A batch answer is matched by position: the error in slot 0 stands for a role that could not
    // be read, and the nulls for attributes that are missing. A missing role still gives a
    // snapshot, a failed one does not.
    AXValue::Array answer(8, AXValue{platform::AXNull{}});
    answer[0] = AXErrorValue{code::invalidUIElement};
    fake.setBatchAnswer(focused, AXValue{answer});
    EXPECT_FALSE(snapshot().has_value());
}

TEST_F(FocusTreeTest, DoubtfulEditabilityCountsAsEditable) {
    struct Case {
        std::string name;
        sim::FakeAX::Attributes attributes;
        std::optional<FakeAXFault> fault;
    };
    // Each entry carries a single reason for doubt. `AXGroup` is no text role, so in the cases
    // that use it the added attribute or the fault has to decide alone.
    const std::vector<Case> cases{
        {"editable", {{"AXRole", "AXGroup"}, {"AXEditable", true}}, std::nullopt},
        {"inside an editable element", {{"AXRole", "AXGroup"}, {"AXEditableAncestor", "x"}}, std::nullopt},
        {"a text entry role", {{"AXRole", "AXComboBox"}}, std::nullopt},
        {"a secure field", {{"AXRole", "AXGroup"}, {"AXSubrole", "AXSecureTextField"}}, std::nullopt},
        {"settability unreadable",
         {{"AXRole", "AXGroup"}},
         FakeAXFault{FakeAXCallKind::isAttributeSettable, std::nullopt, code::failure}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const FakeAXNodeId focused = focusOn(window, entry.attributes);
        if (entry.fault) {
            fake.injectFault(focused, *entry.fault);
        }
        const auto read = snapshot();
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(read->isEditable);
        EXPECT_TRUE(read->ancestorRoles.empty());
    }
}

TEST_F(FocusTreeTest, AncestorsAreCountedBeforeTheWindowIsMet) {
    // The walk takes in at most 40 ancestors. With 39 groups the window is the next element met,
    // while with 40 the limit is reached first and the window goes unseen.
    for (const int depth : {39, 40}) {
        SCOPED_TRACE(depth);
        focusOn(chain(window, depth));
        const auto read = snapshot();
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->ancestorRoles.size(), std::size_t(depth));
        EXPECT_EQ(read->ancestorIdentifiers.size(), std::size_t(depth));
        EXPECT_EQ(read->ancestorWalkReachedWindow, depth < 40);
    }
}

TEST_F(FocusTreeTest, AParentChainThatLoopsEndsAtTheAncestorLimit) {
    const FakeAXNodeId first = chain(window, 1);
    const FakeAXNodeId second = chain(first, 1);
    // Replaces the parent of `first`, so the walk from `second` goes to `first` and back again
    // without reaching the window.
    link(first, "AXParent", second);
    focusOn(second);
    const auto read = snapshot();
    ASSERT_TRUE(read.has_value());
    // Repeated elements are counted like others, so the limit alone ends the walk.
    EXPECT_EQ(read->ancestorRoles.size(), MailFocus::maxAncestors);
    EXPECT_FALSE(read->ancestorWalkReachedWindow);
}

TEST_F(FocusTreeTest, AWindowMetOnTheWayUpServesWhenNoneWasGiven) {
    const FakeAXNodeId focused = focusOn(chain(window, 2));
    // Takes away the direct link to the window, which leaves the walk through the two groups as
    // the way to it.
    fake.removeAttribute(focused, "AXWindow");
    auto read = snapshot();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->ancestorWalkReachedWindow);
    EXPECT_EQ(read->windowRole, "AXWindow");

    // The same element no longer has the role of a window, so the walk may not use it as one, and
    // no window facts are reported.
    fake.setAttribute(window, "AXRole", "AXApplication");
    read = snapshot();
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->ancestorWalkReachedWindow);
    EXPECT_EQ(read->windowRole, std::nullopt);
}

TEST_F(FocusTreeTest, MenusAndOverlaysMarkModalUI) {
    // The walk ends at the menu, so the window is not described even though `focusOn` linked the
    // element to it.
    const FakeAXNodeId inMenu = focusOn(chain(window, 1, "AXMenu"));
    auto read = snapshot();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->modalUIOpen);
    EXPECT_THAT(read->ancestorRoles, ElementsAre("AXMenu"));
    EXPECT_EQ(read->windowRole, std::nullopt);

    // A focused menu item settles the matter by its own role, so its ancestors are not collected,
    // not even the menu above it.
    fake.setAttribute(inMenu, "AXRole", "AXMenuItem");
    read = snapshot();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->modalUIOpen);
    EXPECT_TRUE(read->ancestorRoles.empty());
}

TEST_F(FocusTreeTest, WindowChildrenTellSheetsAndTheSubjectField) {
    const FakeAXNodeId table = addList(window);
    // Puts a row below the list in focus, which makes the reader look at the children of the
    // window.
    focusOn(table);
    const FakeAXNodeId child =
        fake.addChild(window, {{"AXRole", "AXTextField"}, {"AXIdentifier", "Mail.subjectField"}});
    auto read = snapshot();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->windowHasSubjectField);
    EXPECT_TRUE(read->windowHasMessageList);

    // The child answers with an error in the first slot, so it cannot be ruled out as a sheet and
    // counts as modal UI. The table is still in the window, but the snapshot then makes no claim
    // about a message list.
    AXValue::Array answer{AXErrorValue{code::failure}, AXValue{"x"}};
    fake.setBatchAnswer(child, AXValue{answer});
    read = snapshot();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->modalUIOpen);
    EXPECT_FALSE(read->windowHasMessageList);
}

} // namespace
} // namespace kestrova
