/*
 * Drives a mail engine against a simulated Mail in virtual time and checks when self-checks run,
 * retry, deliver or are dropped, and how reads of Mail's structure, mailboxes and flags are
 * answered. A test arranges a scenario in the rig, triggers work by starting the engine, launching
 * Mail or asking for a read, and then runs the scheduler so that queued work takes place. What
 * happened is read from the delegate's recorded reports, the strings cached per process ID and the
 * fake accessibility call log. An assertion placed before the scheduler runs therefore tells a
 * synchronous answer from a queued one.
 */
#include "engine/mailengine/SelfCheckScheduler.hpp"

#include "core/diagnostics/MailStructureReading.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/reports/SelfCheck.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/workspace/Workspace.hpp"
#include "support/engine/MailEngineRig.hpp"
#include "support/engine/MailKeyCodes.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using sim::MailScenario;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Status = MailStructureReading::Status;

constexpr std::string_view archiveItem = "Mail.menuBar.messageMenu.archive";

struct MailEngineSelfCheckTest : ::testing::Test {
    // Replaces the whole rig, so call it before taking references into the rig or changing its
    // fakes; whatever was arranged on the earlier rig is lost.
    void make(const MailScenario& scenario) { rig = std::make_unique<MailEngineRig>(scenario); }
    /// When each self-check attempt began, in virtual seconds since the rig was made.
    std::vector<double> attempts() const {
        std::vector<double> times;
        // The log holds absolute times. Now minus the elapsed time is the moment the rig's clock
        // began, and subtracting it turns each log entry into an offset from zero.
        const double start = rig->scheduler.now().secondsSince2001 - rig->scheduler.elapsed();
        for (const sim::FakeAXCall& call : rig->fake.callLog()) {
            // A trust query on the self-check queue marks the beginning of one attempt. The queue
            // name keeps trust queries made elsewhere out of the count, and the count holds only
            // while an attempt asks for trust once.
            if (call.call == sim::FakeAXCallKind::isProcessTrusted && call.queue == "Kestrova.selfCheck") {
                times.push_back(call.time - start);
            }
        }
        return times;
    }

    // Made with the default scenario, so a test that needs nothing special can skip make().
    std::unique_ptr<MailEngineRig> rig = std::make_unique<MailEngineRig>();
};

// The report must arrive at the delegate and also stay readable from the engine, and the two must
// be equal. A single attempt shows that a passing check is not retried. The adopted strings are
// looked up by Mail's process ID.
TEST_F(MailEngineSelfCheckTest,
       StartingRunsASelfCheckWhoseReportReachesTheDelegateAndWhoseStringsAreAdopted) {
    ASSERT_TRUE(rig->engine->start());
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(rig->delegate->selfChecks.size(), 1u);
    EXPECT_TRUE(rig->delegate->selfChecks.front().allPassed());
    EXPECT_EQ(rig->engine->selfCheckReport(), rig->delegate->selfChecks.front());
    EXPECT_EQ(attempts().size(), 1u);
    const std::optional<MailStrings> strings = rig->mailState.cachedStrings(rig->mail.pid());
    ASSERT_TRUE(strings.has_value());
    EXPECT_EQ(strings->language, "en");
}

// Three attempts, the first and two retries, lead to a single report, so the delegate hears
// nothing of the attempts that will be retried.
TEST_F(MailEngineSelfCheckTest, AMissingItemIsReportedAfterTwoRetriesAndItsCommandsThenFailWithItsReason) {
    make(MailScenario::defaultMail().withoutIdentifier(std::string(archiveItem)));
    ASSERT_TRUE(rig->engine->start());
    rig->scheduler.runUntilIdle();
    const std::vector<double> started = attempts();
    ASSERT_EQ(started.size(), 3u);
    // The gaps are measured from start to start, so time spent inside an attempt would lengthen
    // them; hence a lower bound and not an exact value.
    EXPECT_GE(started[1] - started[0], 3.0);
    EXPECT_GE(started[2] - started[1], 3.0);
    ASSERT_EQ(rig->delegate->selfChecks.size(), 1u);
    // This refers into the delegate's vector, so nothing may add to or clear that vector while the
    // report is in use.
    const SelfCheckReport& report = rig->delegate->selfChecks.front();
    EXPECT_THAT(report.missingIdentifiers, ElementsAre(archiveItem));
    const std::optional<SelfCheckProblem> problem = report.problem(Command::archive);
    ASSERT_TRUE(problem.has_value());
    // Mail's language is told by its Archive item, so it stays unknown and nothing is adopted.
    EXPECT_FALSE(rig->mailState.cachedStrings(rig->mail.pid()).has_value());

    // The e key asks for the archive command, whose item is the missing one. The outcome must
    // carry the failure derived from the reported problem, which ties later commands to the
    // self-check's result.
    rig->type(fixtures::keyCode::e);
    ASSERT_EQ(rig->delegate->outcomes.size(), 1u);
    EXPECT_EQ(rig->delegate->outcomes.front().command, Command::archive);
    EXPECT_EQ(rig->delegate->outcomes.front().failure, commandFailure(*problem));
}

// Unlike a missing item, which ends in a report naming it, menus that cannot be read end in no
// report at all: the delegate is not called and the engine's own report stays empty.
TEST_F(MailEngineSelfCheckTest, MenusThatCannotBeReadAreGivenUpAfterThreeAttemptsThreeSecondsApart) {
    make(MailScenario::defaultMail().noMenuBar());
    ASSERT_TRUE(rig->engine->start());
    rig->scheduler.runUntilIdle();
    const std::vector<double> started = attempts();
    ASSERT_EQ(started.size(), 3u);
    EXPECT_GE(started[1] - started[0], 3.0);
    EXPECT_GE(started[2] - started[1], 3.0);
    EXPECT_THAT(rig->delegate->selfChecks, IsEmpty());
    EXPECT_FALSE(rig->engine->selfCheckReport().has_value());
}

// Two attempts but one report: the first check still begins when its turn comes, yet its result is
// dropped because the second start has replaced it.
TEST_F(MailEngineSelfCheckTest, ANewSelfCheckMakesTheOneUnderWayStale) {
    // Each start without a report checks anew; the first check has not begun by the second start.
    ASSERT_TRUE(rig->engine->start());
    rig->engine->stop();
    ASSERT_TRUE(rig->engine->start());
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(attempts().size(), 2u);
    EXPECT_EQ(rig->delegate->selfChecks.size(), 1u);
}

TEST_F(MailEngineSelfCheckTest, OfTwoLaunchesWithinTwoSecondsOnlyTheSecondDelivers) {
    ASSERT_TRUE(rig->engine->start());
    rig->scheduler.runUntilIdle();
    // Drops the report of the check run by start(), so the count below covers the two launches
    // alone.
    rig->delegate->selfChecks.clear();
    rig->life.quit();
    rig->life.launch(9001);
    // One second lies inside the two-second window, so the check for 9001 is still pending when
    // that process quits. Only 9002 may then leave cached strings and a report.
    rig->scheduler.runUntil(rig->scheduler.now() + 1.0);
    rig->life.quit();
    rig->life.launch(9002);
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(rig->delegate->selfChecks.size(), 1u);
    EXPECT_TRUE(rig->mailState.cachedStrings(9002).has_value());
    EXPECT_FALSE(rig->mailState.cachedStrings(9001).has_value());
}

// The engine is not started here; the launch alone leads to the attempt. That attempt asks for
// trust, finds it gone and ends, so the count stays at one where other failures reach three.
TEST_F(MailEngineSelfCheckTest, AnUntrustedProcessRunsNoSelfCheckAndNoRetry) {
    // Trust is withdrawn while a launched Mail waits for its check.
    rig->life.quit();
    rig->life.launch(9001);
    rig->fake.setTrusted(false);
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(attempts().size(), 1u);
    EXPECT_THAT(rig->delegate->selfChecks, IsEmpty());
}

// One row of the label table. The scenario is a function, so the row builds it when its turn
// comes, and arrange then alters the finished rig, for changes to the fakes such as trust, latency
// or the active application.
struct LabelCase {
    std::string name;
    std::function<MailScenario()> scenario;
    std::function<void(MailEngineRig&)> arrange;
    std::string label;
};

TEST_F(MailEngineSelfCheckTest, TheContextLabelNamesWhereFocusIs) {
    const auto nothing = [](MailEngineRig&) {};
    // A label is a place in Mail, a reason why no place can be told, or "pass-through" with its
    // cause in parentheses. Two rows share the scenario with another application in front:
    // activating Mail in the workspace alone leaves keyboard focus with the other application,
    // which turns "Mail not frontmost" into focus outside Mail. The slow row gives Mail's process
    // a latency of 0.06 seconds.
    const std::vector<LabelCase> cases{
        {"message list", MailScenario::defaultMail, nothing, "message list"},
        {"reading pane", [] { return MailScenario::defaultMail().focus(sim::MailWindowFocus::message); },
         nothing, "reading pane"},
        {"message window", [] { return MailScenario::defaultMail().messageWindow(); }, nothing,
         "message window"},
        {"search field", [] { return MailScenario::defaultMail().focus(sim::MailWindowFocus::searchField); },
         nothing, "pass-through (AXTextField/AXSearchField)"},
        {"compose body", [] { return MailScenario::defaultMail().composeWindow(); }, nothing,
         "pass-through (AXWebArea)"},
        {"untrusted", MailScenario::defaultMail, [](MailEngineRig& rig) { rig.fake.setTrusted(false); },
         "Accessibility unavailable"},
        {"another application in front", [] { return MailScenario::defaultMail().anotherApplication(); },
         nothing, "Mail not frontmost"},
        {"keyboard focus held elsewhere", [] { return MailScenario::defaultMail().anotherApplication(); },
         [](MailEngineRig& rig) { rig.workspace.activate(rig.mail.pid()); },
         "pass-through (keyboard focus outside Mail)"},
        {"Mail too slow to tell", MailScenario::defaultMail,
         [](MailEngineRig& rig) { rig.fake.setLatency(rig.mail.pid(), 0.06); }, "pass-through (unknown)"},
    };
    for (const LabelCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        make(entry.scenario());
        // Must follow make(), which would otherwise discard the arranged rig. The label is then
        // read directly, without starting the engine or running the scheduler.
        entry.arrange(*rig);
        EXPECT_EQ(rig->engine->currentContextLabel(), entry.label);
    }
}

TEST_F(MailEngineSelfCheckTest, TheStructureIsReadOffTheMainThreadWhileMailRuns) {
    std::vector<MailStructureReading> readings;
    // Set inside the callback, so it records where the answer is delivered, which is the main
    // thread even though the read itself is queued.
    bool onMain = false;
    rig->engine->readMailStructure([&](const MailStructureReading& reading) {
        readings.push_back(reading);
        onMain = rig->scheduler.isMainThread();
    });
    // Still empty because the read is waiting on the scheduler; an answer given inside the call
    // would show here.
    EXPECT_THAT(readings, IsEmpty());
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(readings.front().status, Status::read);
    ASSERT_TRUE(readings.front().window.has_value());
    EXPECT_EQ(readings.front().window->subrole, "AXStandardWindow");
}

// The scheduler is not run here, so the four answers can only have come before each read returned.
// The untrusted row also has no Mail running, which shows that missing trust takes precedence over
// a missing Mail in the status.
TEST_F(MailEngineSelfCheckTest, WithoutMailEveryReadAnswersAtOnce) {
    struct Case {
        std::string name;
        bool trusted;
        Status status;
    };
    for (const Case& entry : {Case{"trusted", true, Status::mailNotRunning},
                              Case{"untrusted", false, Status::accessibilityNotGranted}}) {
        SCOPED_TRACE(entry.name);
        make(MailScenario::defaultMail());
        rig->life.quit();
        rig->fake.setTrusted(entry.trusted);
        std::vector<std::string> answers;
        rig->engine->readMailStructure([&](const MailStructureReading& reading) {
            // The parentheses around the braced value are needed: the preprocessor would otherwise
            // split the macro's arguments at its commas.
            EXPECT_EQ(reading, (MailStructureReading{entry.status, {}, {}, {}, false}));
            answers.push_back("structure");
        });
        rig->engine->readMailboxes([&](const auto& entries) {
            // An empty optional says that nothing could be read, which differs from an empty list
            // of mailboxes.
            EXPECT_FALSE(entries.has_value());
            answers.push_back("mailboxes");
        });
        rig->engine->readFilingMailboxes([&](const auto& entries) {
            EXPECT_FALSE(entries.has_value());
            answers.push_back("filing");
        });
        rig->engine->readFlagNames([&](const auto& names) {
            EXPECT_FALSE(names.has_value());
            answers.push_back("flags");
        });
        EXPECT_THAT(answers, ElementsAre("structure", "mailboxes", "filing", "flags"));
    }
}

TEST_F(MailEngineSelfCheckTest, AnUntrustedProcessReadsNoMailboxesOrFlagsWhileMailRuns) {
    rig->fake.setTrusted(false);
    // An empty answer adds 1 and an answer with values adds 10. A sum of 2 thus means that both
    // callbacks ran, both were empty and both came before the reads returned; one with values
    // would give 11.
    int answers = 0;
    rig->engine->readMailboxes([&](const auto& entries) { answers += entries.has_value() ? 10 : 1; });
    rig->engine->readFlagNames([&](const auto& names) { answers += names.has_value() ? 10 : 1; });
    EXPECT_EQ(answers, 2);
}

// Reduces entries to their paths so that a test can look for a mailbox without matching the
// entry's other fields.
std::vector<std::vector<std::string>> paths(const std::vector<MailboxEntry>& entries) {
    std::vector<std::vector<std::string>> found;
    for (const MailboxEntry& entry : entries) {
        found.push_back(entry.path);
    }
    return found;
}

TEST_F(MailEngineSelfCheckTest, ReadsTheScenariosMailboxesAndFlagTitles) {
    std::optional<std::vector<MailboxEntry>> goTo;
    std::optional<std::vector<MailboxEntry>> filing;
    std::optional<std::map<FlagColor, std::string>> flags;
    // The callbacks write to these locals by reference after the calls have returned, so the
    // locals must outlive the scheduler run below.
    rig->engine->readMailboxes([&](const auto& entries) { goTo = entries; });
    rig->engine->readFilingMailboxes([&](const auto& entries) { filing = entries; });
    rig->engine->readFlagNames([&](const auto& names) { flags = names; });
    EXPECT_FALSE(goTo || filing || flags) << "read on the self-check queue, answered later";
    rig->scheduler.runUntilIdle();
    ASSERT_TRUE(goTo && filing && flags);
    const std::vector<std::string> inbox(MailScenario::inbox().begin(), MailScenario::inbox().end());
    EXPECT_THAT(paths(*goTo), ::testing::Contains(inbox));
    EXPECT_THAT(paths(*filing), ::testing::Contains(inbox));
    EXPECT_EQ(flags->size(), 7u);
    EXPECT_EQ(flags->at(FlagColor::red), "Red");
}

// With red's item removed, the map holds 6 of the usual 7 colours. The key is absent altogether,
// not present with an empty title.
TEST_F(MailEngineSelfCheckTest, FlagTitlesLeaveOutTheColoursMailsMenuLacks) {
    make(MailScenario::defaultMail().withoutIdentifier("Mail.menuBar.messageMenu.flag.red"));
    std::optional<std::map<FlagColor, std::string>> flags;
    rig->engine->readFlagNames([&](const auto& names) { flags = names; });
    rig->scheduler.runUntilIdle();
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(flags->size(), 6u);
    EXPECT_FALSE(flags->contains(FlagColor::red));
}

} // namespace
} // namespace kestrova
