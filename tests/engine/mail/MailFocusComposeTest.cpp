/*
 * Checks the facts gathered about the front window when the send chord is pressed, and the
 * decisions taken from them. A test starts a simulated Mail, loads Mail's strings if it needs
 * them, then gathers the facts within a short budget and looks at the answer and the call log. The
 * cached strings and the ties are held by the fixture, outside the object that reads the window.
 * Strings have to be loaded after start, because they are stored for the running process.
 */
#include "core/commands/ComposeSend.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "engine/mail/MailFocus.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/engine/SimulatedMailStrings.hpp"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using platform::AXElement;
using sim::FakeAXCall;
using sim::FakeAXCallKind;
using sim::MailOverlay;
using sim::MailScenario;
using sim::MailWindowFocus;

constexpr Duration composeKeyPathSpan = Duration::seconds(0.3);
constexpr Duration composeKeyPathTimeout = Duration::seconds(0.05);

/// The simulated Mail read by one `MailFocus`, with Mail's strings cached only when a test
/// calibrates them.
struct ComposeFactsTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    MailFocus focus{fake, scheduler};
    MailAdapterState mailState;
    std::unique_ptr<sim::SimulatedMail> mail;
    ComposeTies ties;

    void start(const MailScenario& scenario) {
        mail = std::make_unique<sim::SimulatedMail>(fake, scenario);
        fake.clearCallLog();
    }

    // Loading strings may make accessibility calls of its own. Clearing the log afterwards keeps
    // these out of the checks on which attributes a reading asked for.
    void calibrate() {
        ASSERT_TRUE(mailState.strings(mail->pid(), fixtures::simulatedMailStrings(fake, scheduler)));
        fake.clearCallLog();
    }

    AXBudget keyPathBudget() const {
        return AXBudget::starting(scheduler, composeKeyPathSpan, composeKeyPathTimeout, AXTimings::callFloor);
    }

    // Without ties a null pointer is passed, and the subject and its prefixes are then left out of
    // the facts.
    std::optional<ComposeWindowFacts> facts(bool withTies = false) {
        return focus.makeComposeWindowFacts(mail->pid(), keyPathBudget(), mailState,
                                            withTies ? &ties : nullptr);
    }

    // Node keys are built from the window id, so the window with id 2 is looked up as w2. At least
    // one window must be open, since neither the front window nor the node is checked.
    AXElement frontWindow() const {
        return fake.element(
            *mail->facade().node(fmt::format("w{}", mail->model().state().windows.front().id)));
    }

    /// Whether any call read `attribute`.
    bool read(const std::string& attribute) const {
        // The whole attribute string is compared, so a read of several attributes at once, logged
        // as one string joined by commas, does not match a single name. Timeout settings are
        // skipped because they read nothing.
        const auto log = fake.callLog();
        return std::any_of(log.begin(), log.end(), [&](const FakeAXCall& call) {
            return call.call != FakeAXCallKind::setMessagingTimeout && call.attribute == attribute;
        });
    }
};

// The other facts keep their defaults. The dialog case expects just that: its subrole settles the
// matter, so nothing further is asked.
ComposeWindowFacts roleFacts(std::string role, std::string subrole) {
    ComposeWindowFacts facts;
    facts.windowRole = std::move(role);
    facts.windowSubrole = std::move(subrole);
    return facts;
}

// An empty hasList means the question was not reached, as opposed to false, where the window was
// searched and no list found. The cases with a sheet or an open menu expect it empty, since an
// open modal UI ends the reading first.
ComposeWindowFacts composeFacts(std::optional<bool> hasList, bool modal, bool sendEnabled) {
    ComposeWindowFacts facts = roleFacts("AXWindow", "AXStandardWindow");
    facts.windowHasMessageList = hasList;
    facts.modalUIOpen = modal;
    facts.sendItemEnabled = sendEnabled;
    return facts;
}

struct ComposeCase {
    std::string name;
    std::function<MailScenario()> scenario;
    bool calibrated;
    std::optional<ComposeWindowFacts> facts;
    /// Whether the Send item was looked up in the menu bar.
    bool menuRead;
    /// Whether anything past the window's own attributes was asked.
    bool readPastWindow;
};

TEST_F(ComposeFactsTest, EachWindowGivesTheFactsTheSendChordDecidesOn) {
    const std::vector<ComposeCase> cases{
        {"reply window once Mail's strings are known",
         [] { return MailScenario::defaultMail().composeWindow(); }, true, composeFacts(false, false, true),
         true, true},
        {"reply window before Mail's strings are known",
         [] { return MailScenario::defaultMail().composeWindow(); }, false, composeFacts(false, false, false),
         false, true},
        {"viewer", [] { return MailScenario::defaultMail(); }, true, composeFacts(true, false, false), false,
         true},
        {"dialog", [] { return MailScenario::defaultMail().dialog(); }, true,
         roleFacts("AXWindow", "AXDialog"), false, false},
        {"reply window with a sheet",
         [] { return MailScenario::defaultMail().composeWindow().overlay(MailOverlay::sheet); }, true,
         composeFacts(std::nullopt, true, false), false, true},
        {"reply window under an open menu",
         [] { return MailScenario::defaultMail().composeWindow().openMenu("Mail.menuBar.messageMenu"); },
         true, composeFacts(std::nullopt, true, false), false, true},
    };
    for (const ComposeCase& test : cases) {
        SCOPED_TRACE(test.name);
        // No case chooses its own process number, so strings cached by the reply case would still
        // be valid for the next one, which has to run without them. Forgetting comes first, then
        // start, then the optional loading, which needs the new Mail.
        mailState.forget();
        start(test.scenario());
        if (test.calibrated) {
            calibrate();
        }
        const auto answer = facts();
        EXPECT_EQ(answer, test.facts);
        // Sending is expected for the first case alone, recognised by its name, so the plain reply
        // with known strings has to stay at the head of the table.
        EXPECT_EQ(ComposeSend::shouldSend(answer), test.name == cases.front().name);
        EXPECT_EQ(read("AXMenuBar"), test.menuRead);
        EXPECT_EQ(read("AXFocusedUIElement"), test.readPastWindow);
    }
}

TEST_F(ComposeFactsTest, NeverLoadsMailsStrings) {
    start(MailScenario::defaultMail().composeWindow());
    // Even with ties given, missing strings leave the prefixes empty, and the cache is still empty
    // afterwards: gathering facts uses what is cached and never fills it on the key path.
    EXPECT_EQ(facts(true)->subjectPrefixes, std::nullopt);
    EXPECT_EQ(mailState.cachedStrings(mail->pid()), std::nullopt);

    calibrate();
    // The second Mail runs under the next process number. The cache now holds strings, but for the
    // first process, so a reading of the second must come back without prefixes.
    MailFocus other(fake, scheduler);
    sim::SimulatedMail another(fake, MailScenario::defaultMail().pid(mail->pid() + 1).composeWindow());
    EXPECT_FALSE(
        other.makeComposeWindowFacts(another.pid(), keyPathBudget(), mailState, &ties)->subjectPrefixes)
        << "strings of another Mail process do not count";
}

TEST_F(ComposeFactsTest, TiesAddTheSubjectItsPrefixesAndWhetherTheWindowIsTied) {
    start(MailScenario::defaultMail().composeWindow());
    calibrate();
    const auto untied = facts();
    EXPECT_FALSE(untied->isTied);
    EXPECT_EQ(untied->subject, std::nullopt) << "without ties";
    EXPECT_EQ(untied->subjectPrefixes, std::nullopt);

    auto tied = facts(true);
    EXPECT_FALSE(tied->isTied);
    EXPECT_EQ(tied->subject, "Re: Holiday plans");
    EXPECT_EQ(tied->subjectPrefixes, SubjectPrefixes::fallback()) << "Mail's English prefixes";
    // Send and archive is already allowed here although no tie has been recorded. The tie added
    // below changes only the isTied fact.
    EXPECT_TRUE(ComposeSend::shouldSendAndArchive(tied));

    const AXElement viewer = fake.element(*mail->facade().node("w1"));
    ties.record(TiedOriginal{{"Ada Byron", "Holiday plans", "today"}, viewer, std::nullopt}, frontWindow());
    EXPECT_TRUE(facts(true)->isTied);
}

TEST_F(ComposeFactsTest, NoWindowGivesNothingAndASpentBudgetThrows) {
    start(MailScenario::defaultMail().composeWindow());
    // A zero span is spent before the first call. The throw keeps that apart from the empty answer
    // at the end, which means that Mail has no window.
    EXPECT_THROW(focus.makeComposeWindowFacts(
                     mail->pid(),
                     AXBudget::starting(scheduler, Duration(), composeKeyPathTimeout, AXTimings::callFloor),
                     mailState, nullptr),
                 AXBudget::OutOfTime);
    for (const sim::MailWindow& window : mail->model().state().windows) {
        mail->model().closeWindow(window.id);
    }
    EXPECT_EQ(facts(), std::nullopt);
}

TEST_F(ComposeFactsTest, TheSendItemCountsOnlyWhenEnabledAndTitledAsMailsSend) {
    start(MailScenario::defaultMail().composeWindow());
    calibrate();
    const AXElement app = fake.createApplication(mail->pid());
    EXPECT_TRUE(focus.sendItemEnabled(app, mail->pid(), keyPathBudget(), mailState));

    const auto send =
        *mail->facade().node("menubar/Mail.menuBar.messageMenu/menu/Mail.menuBar.messageMenu.send");
    fake.setAttribute(send, "AXTitle", "Senden");
    EXPECT_FALSE(focus.sendItemEnabled(app, mail->pid(), keyPathBudget(), mailState))
        << "another language's title";
    // The title is put back before the enabled state is removed, and that state is restored before
    // the slowdown, so each expectation fails for one reason alone.
    fake.setAttribute(send, "AXTitle", "Send");
    fake.removeAttribute(send, "AXEnabled");
    EXPECT_FALSE(focus.sendItemEnabled(app, mail->pid(), keyPathBudget(), mailState)) << "no enabled state";
    fake.setAttribute(send, "AXEnabled", true);
    // One second of latency exceeds the whole 0.3 s span. This query answers false when time runs
    // out, unlike the gathering of the full facts with a spent budget, which throws.
    fake.setLatency(mail->pid(), 1);
    EXPECT_FALSE(focus.sendItemEnabled(app, mail->pid(), keyPathBudget(), mailState)) << "out of time";
}

} // namespace
} // namespace kestrova
