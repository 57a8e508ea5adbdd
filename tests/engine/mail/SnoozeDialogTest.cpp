/*
 * Checks snoozing through Mail's Remind Me sheet against a simulated Mail: whether the menu item
 * can be used, and what comes of filling the sheet in for a date. The availability cases make a
 * Mail for each question and look at the answer and the calls made. The apply cases rebuild Mail
 * with its effects and writes, run `apply` against a deadline in virtual time and then let Mail
 * finish what is pending. Only after that do they compare the outcome, the time taken, the
 * reminder, the sheet and the presses.
 */
#include "engine/mail/SnoozeDialog.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "sim/mail/MailEffects.hpp"
#include "sim/mail/MailMenus.hpp"
#include "sim/mail/MailWrites.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <limits>

namespace kestrova {
namespace {

using sim::MailScenario;
using SnoozeDialog::Availability;
using SnoozeDialog::Outcome;
namespace code = platform::AXErrorCode;

// The schedule title is the one string the cases need. A table that has only the archive title is
// treated like no strings at all.
const MailStrings english{"en", {{MailString::schedule, "Schedule"}}, {}};

struct SnoozeAvailabilityTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};

    // The Mail lives only for this one call, so everything a case wants to know must come from the
    // returned answer or from the call log, which the fake keeps.
    Availability availabilityIn(const MailScenario& scenario, std::optional<MailStrings> strings = english,
                                double latency = 0) {
        sim::SimulatedMail mail(fake, scenario);
        // Set on each call, even to 0, because the fake outlives the Mail and an earlier case may
        // have left an endless latency for the same process.
        fake.setLatency(mail.pid(), latency);
        // Drops the calls of the set-up, so the log holds only what `availability` asked.
        fake.clearCallLog();
        const SnoozeDialog::StringsOf stringsOf = [&strings](std::int32_t) { return strings; };
        return SnoozeDialog::availability(fake, scheduler, stringsOf, mail.pid());
    }
};

TEST_F(SnoozeAvailabilityTest, TellsWhetherMailsRemindMeItemCanBeUsed) {
    // An endless latency stands for a Mail that never answers a call.
    const double hung = std::numeric_limits<double>::infinity();
    // The answers keep apart what a caller could mix up: a disabled item means nothing is
    // selected, while a missing one means the menu lacks it. A Mail without a menu bar counts as
    // not responding, not as lacking the item.
    const struct {
        const char* name;
        MailScenario scenario;
        std::optional<MailStrings> strings;
        double latency;
        Availability expected;
    } cases[] = {
        {"a selected message", MailScenario::defaultMail(), english, 0, Availability::available},
        {"nothing selected", MailScenario::defaultMail().selection(0), english, 0,
         Availability::itemDisabled},
        {"no such item",
         MailScenario::defaultMail().withoutIdentifier(std::string(MailMenuIdentifier::remindMeLater)),
         english, 0, Availability::itemMissing},
        {"language unknown", MailScenario::defaultMail(), std::nullopt, 0, Availability::stringsMissing},
        {"no schedule string", MailScenario::defaultMail(),
         MailStrings{"en", {{MailString::archive, "Archive"}}, {}}, 0, Availability::stringsMissing},
        {"Mail hung", MailScenario::defaultMail(), english, hung, Availability::notResponding},
        {"no menu bar", MailScenario::defaultMail().noMenuBar(), english, 0, Availability::notResponding},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(availabilityIn(example.scenario, example.strings, example.latency), example.expected);
    }
}

TEST_F(SnoozeAvailabilityTest, AsksMailNothingWhileItsStringsAreUnknown) {
    // The strings are looked up before the first accessibility call, so an unknown language costs
    // Mail nothing.
    EXPECT_EQ(availabilityIn(MailScenario::defaultMail(), std::nullopt), Availability::stringsMissing);
    EXPECT_TRUE(fake.callLog().empty());
}

TEST_F(SnoozeAvailabilityTest, SearchesWithQuarterSecondTimeOuts) {
    ASSERT_EQ(availabilityIn(MailScenario::defaultMail()), Availability::available);
    const auto calls = fake.callLog();
    // Without this an empty log would let the loop below pass without checking a single call.
    ASSERT_FALSE(calls.empty());
    for (const sim::FakeAXCall& call : calls) {
        EXPECT_LE(call.timeout, 0.25f);
    }
}

// The message selected in the default Mail, whose reminder date tells whether a snooze took
// effect.
const std::string selected = "<plan-3@home.example>";
// In the same time zone as the target moments below, so 08:00 there is also what the sheet's
// fields have to show.
const std::unique_ptr<icu::Calendar> newYork = testing::calendarIn("America/New_York", "en_US");
/// 08:00 in New York, a day after the default Mail's newest message.
const double eightAM = testing::wallMoment("America/New_York", 2026, 5, 30, 8, 0);
/// 08:07, which a field with five-minute steps cannot show.
const double sevenPast = eightAM + 7 * 60;

// Turns an outcome into words that include the reason, so two failures with different reasons do
// not compare equal and a mismatch can be read in the test log.
std::string print(const Outcome& outcome) {
    if (outcome.as<Outcome::Scheduled>()) {
        return "scheduled";
    }
    if (outcome.as<Outcome::SheetOpened>()) {
        return "sheet opened";
    }
    if (const auto* failed = outcome.as<Outcome::Failed>()) {
        return fmt::format("failed {}", rawValue(failed->reason));
    }
    // Whatever is none of the three kinds above is taken to be `LeftOpen` and dereferenced, so a
    // further kind of outcome needs its own branch before this line.
    return fmt::format("left open {}", rawValue(outcome.as<Outcome::LeftOpen>()->reason));
}

/// A snooze applied to the simulated Mail, with Mail's sheet as the scenario and times make it.
struct SnoozeApplyTest : ::testing::Test {
    struct Applied {
        Outcome outcome;
        /// Virtual seconds `apply` took.
        double took = 0;
    };

    // Without a `target` the sheet is only opened. `timeLeft` counts from the moment of the call
    // and becomes the absolute deadline that the sheet is given.
    Applied apply(const MailScenario& scenario, std::optional<double> target,
                  sim::MailEffectTimes effectTimes = {}, sim::MailWriteTimes writeTimes = {},
                  std::optional<MailStrings> strings = english, double timeLeft = 4.0) {
        // The old objects go in the reverse order of their making, because the writes and the
        // effects were both built on the Mail.
        writes.reset();
        effects.reset();
        mail.reset();
        // Takes away the latency a hung case left for this process. It has to come before the new
        // Mail is made, since a scenario can bring a latency of its own.
        fake.setLatency(scenario.state().pid, 0);
        mail.emplace(fake, scenario);
        effects.emplace(*mail, fake, scheduler, scheduler, scenario.menuQuirks(), effectTimes);
        writes.emplace(*mail, fake, scheduler, writeTimes);
        fake.clearCallLog();
        const SnoozeDialog::StringsOf stringsOf = [strings](std::int32_t) { return strings; };
        SnoozeDialog::RemindMeSheet sheet(fake, scheduler, stringsOf);
        const double start = scheduler.elapsed();
        const Outcome outcome =
            sheet.apply(target, mail->pid(), *newYork, scheduler.now() + Duration::seconds(timeLeft));
        // Measured before the scheduler runs on, so the work Mail still has pending is not counted
        // as time `apply` took.
        const double took = scheduler.elapsed() - start;
        // Whatever Mail still had to do.
        scheduler.runUntilIdle();
        return {outcome, took};
    }

    sim::MailState state() const { return mail->model().state(); }
    std::optional<double> remindAt() const { return state().message(selected)->remindAt; }
    // The sheet is the overlay of the front window, so an overlay of any kind there counts as
    // open, the unrelated sheet included.
    bool sheetOpen() const { return state().windows.front().overlay.has_value(); }
    /// The presses made: of Mail's Remind Me item, or of a button of its sheet. (Pressing Cancel
    /// would close the sheet without a date, which the cases see.)
    std::vector<std::string> presses() const {
        // The item's key in the simulated menu tree, from the menu bar through the Message menu.
        // Its node tells the two kinds of press apart.
        const std::string remindMeItem =
            fmt::format("{}/{}/menu/{}", sim::MailMenus::menuBarKey, MailMenuIdentifier::messageMenu,
                        MailMenuIdentifier::remindMeLater);
        std::vector<std::string> pressed;
        for (const sim::FakeAXCall& call : fake.callLog()) {
            // Presses are listed in call order and also when Mail refused them, which is why the
            // refused press still shows as "Remind Me".
            if (call.call == sim::FakeAXCallKind::performAction) {
                pressed.push_back(mail->facade().node(remindMeItem) == call.node ? "Remind Me" : "Schedule");
            }
        }
        return pressed;
    }

    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    // Optional because each `apply` makes them anew. The order matters at the end of a test too:
    // the writes and the effects are destroyed before the Mail.
    std::optional<sim::SimulatedMail> mail;
    std::optional<sim::MailEffects> effects;
    std::optional<sim::MailWrites> writes;
};

TEST_F(SnoozeApplyTest, FillsMailsSheetSchedulesItAndReportsWhereItStopped) {
    using Sheet = sim::MailRemindMeSheet;
    // A default Mail whose sheet has the given quirk and is otherwise ordinary.
    const auto mailWith = [](Sheet sheet) { return MailScenario::defaultMail().remindMeSheet(sheet); };
    // Delays the sheet by the given seconds after the item is pressed. An empty delay means that
    // it never opens.
    const auto opening = [](sim::MailEffectTimes::Delay after) {
        sim::MailEffectTimes times;
        times.remindMeSheet = after;
        return times;
    };
    const double hung = std::numeric_limits<double>::infinity();
    // The answer for a sheet that did open but could not be completed, whatever the step that
    // stopped it. The sheet then stays for the user, unlike with `failed`, after which none is
    // open.
    const Outcome notRecognized = Outcome::leftOpen(FailureReason::snoozeDialogNotRecognized);
    // The defaults describe a plain success, so a case names only what differs. Successful cases
    // still have to state `remindAt`, which is empty by default. Designated initialisers must keep
    // the order of these fields. The pair of rounding cases shows what is read back: 08:07 cannot
    // survive five-minute steps and stops before Schedule is pressed, while 08:00 comes back
    // unchanged and goes through.
    const struct {
        const char* name;
        MailScenario scenario;
        std::optional<double> target = eightAM;
        sim::MailEffectTimes effectTimes{};
        sim::MailWriteTimes writeTimes{};
        std::optional<MailStrings> strings = english;
        double timeLeft = 4.0;
        Outcome expected = Outcome::scheduled();
        /// What the selected message carries once Mail is done, and whether the sheet stays.
        std::optional<double> remindAt{};
        bool sheetStays = false;
        // Cases that stop before the menu press set this to an empty list, and those that stop at
        // the sheet keep only the first press.
        std::vector<std::string> presses = {"Remind Me", "Schedule"};
    } cases[] = {
        {.name = "scheduled", .scenario = MailScenario::defaultMail(), .remindAt = eightAM},
        {.name = "the sheet as Mail's focused window",
         .scenario = mailWith({.focusedWindow = true}),
         .remindAt = eightAM},
        {.name = "a press Mail answers late",
         .scenario = mailWith({.pressUnanswered = true}),
         .remindAt = eightAM},
        {.name = "Schedule titled with an ellipsis",
         .scenario = MailScenario::defaultMail(),
         .strings = MailStrings{"en", {{MailString::schedule, "Schedule\u2026"}}, {}},
         .remindAt = eightAM},
        {.name = "no target",
         .scenario = MailScenario::defaultMail(),
         .target = std::nullopt,
         .expected = Outcome::sheetOpened(),
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "no Mail strings",
         .scenario = MailScenario::defaultMail(),
         .strings = std::nullopt,
         .expected = Outcome::failed(FailureReason::mailLanguageUnknown),
         .presses = {}},
        {.name = "no schedule string",
         .scenario = MailScenario::defaultMail(),
         .strings = MailStrings{"en", {{MailString::archive, "Archive"}}, {}},
         .expected = Outcome::failed(FailureReason::mailLanguageUnknown),
         .presses = {}},
        {.name = "Mail hung",
         .scenario = MailScenario::defaultMail().latency(hung),
         .expected = Outcome::failed(FailureReason::mailNotResponding),
         .presses = {}},
        {.name = "no menu bar",
         .scenario = MailScenario::defaultMail().noMenuBar(),
         .expected = Outcome::failed(FailureReason::mailNotResponding),
         .presses = {}},
        {.name = "no Remind Me item",
         .scenario =
             MailScenario::defaultMail().withoutIdentifier(std::string(MailMenuIdentifier::remindMeLater)),
         .expected = Outcome::failed(FailureReason::menuItemMissing),
         .presses = {}},
        {.name = "nothing selected",
         .scenario = MailScenario::defaultMail().selection(0),
         .expected = Outcome::failed(FailureReason::nothingSelected),
         .presses = {}},
        {.name = "under a tenth of a second left",
         .scenario = MailScenario::defaultMail(),
         .timeLeft = 0.09,
         .expected = Outcome::failed(FailureReason::timedOut),
         .presses = {}},
        {.name = "the press refused",
         .scenario = MailScenario::defaultMail().failingPress(std::string(MailMenuIdentifier::remindMeLater)),
         .expected = Outcome::failed(FailureReason::menuPressFailed),
         .presses = {"Remind Me"}},
        {.name = "no sheet ever",
         .scenario = MailScenario::defaultMail(),
         .effectTimes = opening(std::nullopt),
         .expected = Outcome::failed(FailureReason::snoozeDialogDidNotOpen),
         .presses = {"Remind Me"}},
        {.name = "a sheet too late to fill",
         .scenario = MailScenario::defaultMail(),
         .effectTimes = opening(2.0),
         .expected = notRecognized,
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "another sheet",
         .scenario = mailWith({.unrelated = true}),
         .expected = notRecognized,
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "fields showing text",
         .scenario = mailWith({.value = Sheet::Value::text}),
         .expected = Outcome::leftOpen(FailureReason::snoozeUnexpectedValue),
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "fields without a value",
         .scenario = mailWith({.value = Sheet::Value::none}),
         .expected = notRecognized,
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "the time field refusing writes",
         .scenario = MailScenario::defaultMail().failing(
             "w1/overlay/time", {sim::FakeAXCallKind::setAttributeValue, "AXValue", code::illegalArgument}),
         .expected = notRecognized,
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "a field that rounds the minute",
         .scenario = mailWith({.minute = Sheet::Minute::roundedToFive}),
         .target = sevenPast,
         .expected = notRecognized,
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "a field that rounds, given a whole five minutes",
         .scenario = mailWith({.minute = Sheet::Minute::roundedToFive}),
         .remindAt = eightAM},
        {.name = "a field that refuses the minute",
         .scenario = mailWith({.minute = Sheet::Minute::refused}),
         .target = sevenPast,
         .expected = notRecognized,
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "no Schedule button",
         .scenario = mailWith({.schedule = Sheet::Schedule::missing}),
         .expected = notRecognized,
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "Schedule disabled",
         .scenario = mailWith({.schedule = Sheet::Schedule::disabled}),
         .expected = notRecognized,
         .sheetStays = true,
         .presses = {"Remind Me"}},
        {.name = "Schedule failing",
         .scenario = MailScenario::defaultMail().failing("w1/overlay/schedule",
                                                         {sim::FakeAXCallKind::performAction, "AXPress"}),
         .expected = notRecognized,
         .sheetStays = true},
        {.name = "the sheet staying after Schedule",
         .scenario = MailScenario::defaultMail(),
         .writeTimes = {.sheetCloses = std::nullopt},
         .expected = notRecognized,
         .sheetStays = true},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const Applied applied = apply(example.scenario, example.target, example.effectTimes,
                                      example.writeTimes, example.strings, example.timeLeft);
        EXPECT_EQ(print(applied.outcome), print(example.expected));
        // The time given holds for failures as well: with 0.09 seconds left, the answer has to
        // come within 0.09 virtual seconds.
        EXPECT_LE(applied.took, example.timeLeft);
        // Read after the scheduler has gone idle, so a reminder that Mail set late, after `apply`
        // had already given up, would show here.
        EXPECT_EQ(remindAt(), example.remindAt);
        EXPECT_EQ(sheetOpen(), example.sheetStays);
        // Compared as a whole list, so a repeated press or a press in the wrong order fails too. A
        // press that Mail answers late must therefore not be tried again.
        EXPECT_EQ(presses(), example.presses);
        // No single call may wait longer than half a second, so one stuck call cannot use up the
        // four seconds a case usually has.
        for (const sim::FakeAXCall& call : fake.callLog()) {
            EXPECT_LE(call.timeout, 0.5f) << call.attribute;
        }
    }
}

TEST_F(SnoozeApplyTest, WaitsForTheSheetAFirstSpanAndLeavesOneThatComesLateAlone) {
    // The default allowance of 4 seconds applies to these cases. A sheet after 1.4 seconds is
    // still filled in and scheduled, but one after 2.0 is only noticed and left open, so the first
    // span ends somewhere between the two.
    const struct {
        const char* name;
        sim::MailEffectTimes::Delay sheetAfter;
        Outcome expected;
        /// Virtual seconds the answer came after.
        double from;
        // The bounds show that the wait ends with the event and not at a fixed time. A late sheet
        // is answered within 0.1 seconds of opening at 2.0. When none comes, the answer falls
        // between 3.84 and 3.9, a little before the deadline at 4.0.
        double to;
    } cases[] = {
        {"in the first span", 1.4, Outcome::scheduled(), 1.4, 1.8},
        {"late", 2.0, Outcome::leftOpen(FailureReason::snoozeDialogNotRecognized), 2.0, 2.1},
        {"never", std::nullopt, Outcome::failed(FailureReason::snoozeDialogDidNotOpen), 3.84, 3.9},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        sim::MailEffectTimes times;
        times.remindMeSheet = example.sheetAfter;
        const Applied applied = apply(MailScenario::defaultMail(), eightAM, times);
        EXPECT_EQ(print(applied.outcome), print(example.expected));
        EXPECT_GE(applied.took, example.from);
        EXPECT_LE(applied.took, example.to);
    }
}

} // namespace
} // namespace kestrova
