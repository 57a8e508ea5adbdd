/*
 * Checks the steps between Mail's answers and a picker: what a read of the menus lets it offer,
 * which kinds accept a pick, and what result a press, a snooze or a timeout leads to. The table
 * tests call the PickerWork functions on values built by hand with the small helpers below. The
 * fixture tests at the end run PickerWork::load against a simulated Mail on a simulated scheduler,
 * so the reads themselves take part. Expected values are complete PickerLoad or PickResult
 * objects, so toast, identifier and reason are spelled out with each case.
 */
#include "engine/pickers/PickerWork.hpp"

#include "core/mail/MailboxSidebar.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <unicode/gregocal.h>

namespace kestrova {
namespace {

using MenuRead = MailboxSource::MenuRead;
using sim::MailScenario;
using SnoozeDialog::Availability;
using SnoozeDialog::Outcome;

// `enabled` is the state of the menu item itself, apart from that of its mailboxes; nullopt stands
// for a state that could not be read, which the tables treat like true.
MenuRead readOf(std::optional<bool> enabled, std::vector<MailboxMenuNode> nodes) {
    return {MenuRead::Read{enabled, std::move(nodes)}};
}
const MenuRead missing{MenuRead::MenuItemMissing{}};
const MenuRead notResponding{MenuRead::NotResponding{}};

/// One account holding an enabled and a disabled mailbox.
const std::vector<MailboxMenuNode> homeMenu{
    {"Home", true, {{"Receipts", true, {}}, {"Inbox", false, {}}}},
};
// Account and mailbox are both disabled, so a list without disabled entries comes out empty
// although the menu was read.
const std::vector<MailboxMenuNode> onlyDisabled{{"Home", false, {{"Inbox", false, {}}}}};

// A case that names no toast or identifier expects nullopt for both, so leaving one out of a row
// is itself an expectation.
PickerLoad failure(FailureReason reason, std::optional<FailureToast> toast = std::nullopt,
                   std::optional<std::string> identifier = std::nullopt) {
    return PickerLoad::fail(CommandFailure{reason, std::move(identifier), false, std::move(toast)});
}
PickerLoad offering(std::vector<MailboxEntry> entries) {
    return PickerLoad::offer(PickerContent::mailboxes(std::move(entries)));
}
PickResult pickFailed(FailureReason reason, std::optional<FailureToast> toast = std::nullopt) {
    return PickResult{
        false, CommandFailure{reason, std::nullopt, false, std::move(toast)}, CommandSuccess::done(), {}};
}
PickResult pickSucceeded(CommandSuccess success) {
    return PickResult{true, std::nullopt, std::move(success), {}};
}

// Must stay equal to the entry MailboxList makes from homeMenu, where Receipts is the first child
// of the first account; the first table test asserts this.
const MailboxEntry receiptsEntry{{"Home", "Receipts"}, {0, 0}};

// The item's state is weighed before its mailboxes: a disabled item with an empty list gives
// nothingSelected, while an enabled one with only disabled mailboxes gives noMailboxes. A missing
// item also carries the identifier of the item that was looked for, which differs between move and
// copy.
TEST(PickerWorkContent, MoveAndCopyMenusBecomeTheMailboxListOrTheFailureThatClosesThePicker) {
    using Mode = MailboxPickerMode;
    const auto enabledMailboxes = MailboxList::entries(homeMenu, false);
    // Guards the table: with an empty or changed list, the rows expecting an offer would no longer
    // show that Receipts is offered.
    ASSERT_EQ(std::count(enabledMailboxes.begin(), enabledMailboxes.end(), receiptsEntry), 1);
    const struct {
        const char* name;
        MenuRead read;
        Mode mode;
        PickerLoad expected;
    } cases[] = {
        {"Move to missing", missing, Mode::moveTo,
         failure(FailureReason::menuItemMissing, std::nullopt, "Mail.menuBar.messageMenu.moveTo")},
        {"Copy to missing", missing, Mode::copyTo,
         failure(FailureReason::menuItemMissing, std::nullopt, "Mail.menuBar.messageMenu.copyTo")},
        {"no answer", notResponding, Mode::moveTo,
         failure(FailureReason::mailNotResponding, FailureToast::mailDidNotRespond())},
        {"item disabled", readOf(false, {}), Mode::copyTo,
         failure(FailureReason::nothingSelected, FailureToast::selectMessageFirst())},
        {"enabled", readOf(true, homeMenu), Mode::moveTo, offering(enabledMailboxes)},
        {"enabled state unread", readOf(std::nullopt, homeMenu), Mode::copyTo, offering(enabledMailboxes)},
        {"no enabled mailbox", readOf(true, onlyDisabled), Mode::moveTo, failure(FailureReason::noMailboxes)},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(PickerWork::loaded(example.read, example.mode), example.expected);
    }
}

// Going to a mailbox needs no selected message, so the item's disabled state, which ends a move or
// copy, is ignored here and disabled mailboxes count too.
TEST(PickerWorkContent, TheGoToListTakesDisabledMailboxesAndTheSidebarsOwnRows) {
    const std::vector<MailboxSidebarRow> sidebar{{"Home", 0, true, false}, {"Smart", 1, std::nullopt, false}};
    const auto withDisabled = MailboxList::entries(homeMenu, true);
    // Shows that homeMenu really yields more entries with disabled ones included (Inbox joins
    // Receipts); otherwise the next check could not tell the two lists apart.
    ASSERT_GT(withDisabled.size(), MailboxList::entries(homeMenu, false).size());
    EXPECT_EQ(PickerWork::goToLoaded(readOf(false, homeMenu), {}), offering(withDisabled))
        << "a disabled Move to item still lists its mailboxes";
    // Without an answer from the menu the sidebar rows alone make the list, hence the empty first
    // argument to goToEntries.
    EXPECT_EQ(PickerWork::goToLoaded(notResponding, sidebar),
              offering(MailboxSidebar::goToEntries({}, sidebar)));
    // With neither menu nor sidebar rows the failure is noMailboxes, not the menuItemMissing that
    // a move gives for the same read.
    EXPECT_EQ(PickerWork::goToLoaded(missing, {}), failure(FailureReason::noMailboxes));
}

TEST(PickerWorkContent, RemindMeAvailabilityBecomesTheSnoozePickersContentOrItsFailure) {
    const struct {
        Availability availability;
        PickerLoad expected;
    } cases[] = {
        {Availability::available, PickerLoad::offer(PickerContent::snooze())},
        {Availability::itemDisabled,
         failure(FailureReason::nothingSelected, FailureToast::selectMessageFirst())},
        {Availability::itemMissing,
         failure(FailureReason::menuItemMissing, std::nullopt, "Mail.menuBar.messageMenu.remindMeLater")},
        {Availability::stringsMissing, failure(FailureReason::mailLanguageUnknown)},
        {Availability::notResponding,
         failure(FailureReason::mailNotResponding, FailureToast::mailDidNotRespond())},
    };
    for (const auto& example : cases) {
        // The rows have no name, so the enumerator's number marks the failing one.
        SCOPED_TRACE(static_cast<int>(example.availability));
        EXPECT_EQ(PickerWork::snoozeLoaded(example.availability), example.expected);
    }
}

std::unique_ptr<icu::Calendar> gmtCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    // Passing the zone by reference makes the calendar clone it. GMT belongs to ICU, so handing
    // over its pointer for adoption would be wrong here.
    auto calendar = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(), status);
    return calendar;
}

// The palette takes mailbox and command picks beside the pickers made for them, but no snooze or
// snippet picks. A mailbox pick is bound to its mode: one made for moveTo is refused by the copyTo
// and goTo pickers.
TEST(PickerWorkPicks, EachPickMatchesOnlyTheKindsThatCanActOnIt) {
    const auto calendar = gmtCalendar();
    // The order here gives the columns of `matches` below: in the "move" row, true at 0 and 4
    // means the moveTo picker and the palette.
    const std::vector<PickerKind> kinds{PickerKind::mailbox(MailboxPickerMode::moveTo),
                                        PickerKind::mailbox(MailboxPickerMode::copyTo),
                                        PickerKind::mailbox(MailboxPickerMode::goTo),
                                        PickerKind::snooze(),
                                        PickerKind::palette(),
                                        PickerKind::snippets()};
    const struct {
        const char* name;
        Pick pick;
        // Needs one entry for each kind, as the loop indexes it by the position in `kinds` without
        // a bounds check.
        std::vector<bool> matches;
    } cases[] = {
        {"move",
         Pick::mailbox(receiptsEntry, MailboxPickerMode::moveTo),
         {true, false, false, false, true, false}},
        {"go to",
         Pick::mailbox(receiptsEntry, MailboxPickerMode::goTo),
         {false, false, true, false, true, false}},
        {"snooze", Pick::snooze(std::nullopt, *calendar), {false, false, false, true, false, false}},
        {"command", Pick::command(Command::archive), {false, false, false, false, true, false}},
        {"snippet", Pick::snippet(Snippet{}), {false, false, false, false, false, true}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        for (std::size_t index = 0; index < kinds.size(); ++index) {
            EXPECT_EQ(PickerWork::matches(example.pick, kinds[index]), example.matches[index])
                << "kind " << index;
        }
    }
}

// A success is worded by the mode, and a failure keeps its reason. A result without a reason falls
// back to menuPressFailed, and a go-to that timed out gets no toast, unlike one whose mailbox was
// not found.
TEST(PickerWorkPicks, APressOrGoToBecomesTheOutcomeAndOnlyAFailedGoToNamesTheMailbox) {
    using Mode = MailboxPickerMode;
    using Result = MailboxSource::Result;
    const struct {
        const char* name;
        Result result;
        Mode mode;
        PickResult expected;
    } cases[] = {
        {"moved", Result::success(), Mode::moveTo, pickSucceeded(CommandSuccess::moved(receiptsEntry))},
        {"copied", Result::success(), Mode::copyTo, pickSucceeded(CommandSuccess::copied(receiptsEntry))},
        {"went to", Result::success(), Mode::goTo, pickSucceeded(CommandSuccess::wentTo(receiptsEntry))},
        {"move failed", Result::failed(FailureReason::menuItemDisabled), Mode::moveTo,
         pickFailed(FailureReason::menuItemDisabled)},
        {"no reason given", Result{false, std::nullopt}, Mode::copyTo,
         pickFailed(FailureReason::menuPressFailed)},
        {"go-to failed", Result::failed(FailureReason::mailboxNotFound), Mode::goTo,
         pickFailed(FailureReason::mailboxNotFound, FailureToast::cantGoTo(receiptsEntry))},
        {"go-to ran out of time", Result::failed(FailureReason::timedOut), Mode::goTo,
         pickFailed(FailureReason::timedOut)},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(PickerWork::acted(example.result, example.mode, receiptsEntry), example.expected);
    }
}

// The toast follows from the outcome: leftOpen asks the user to finish in Mail whatever the
// reason, while failed has a toast only for some reasons. A scheduled outcome without a target is
// reported like an opened sheet, since there is no date to name.
TEST(PickerWorkPicks, EverySnoozeOutcomeBecomesItsResultAndToast) {
    constexpr double target = 1'790'000'000;
    const struct {
        const char* name;
        Outcome outcome;
        // This member hides the constant only inside the struct; the rows below still use the
        // constant.
        std::optional<double> target;
        PickResult expected;
    } cases[] = {
        {"scheduled", Outcome::scheduled(), target, pickSucceeded(CommandSuccess::snoozed(target))},
        {"scheduled without a date", Outcome::scheduled(), std::nullopt,
         pickSucceeded(CommandSuccess::remindMeSheetOpened())},
        {"sheet opened", Outcome::sheetOpened(), std::nullopt,
         pickSucceeded(CommandSuccess::remindMeSheetOpened())},
        {"not recognised", Outcome::leftOpen(FailureReason::snoozeDialogNotRecognized), target,
         pickFailed(FailureReason::snoozeDialogNotRecognized, FailureToast::finishInMail())},
        {"unexpected value", Outcome::leftOpen(FailureReason::snoozeUnexpectedValue), target,
         pickFailed(FailureReason::snoozeUnexpectedValue, FailureToast::finishInMail())},
        {"nothing selected", Outcome::failed(FailureReason::nothingSelected), target,
         pickFailed(FailureReason::nothingSelected, FailureToast::selectMessageFirst())},
        {"no answer", Outcome::failed(FailureReason::mailNotResponding), target,
         pickFailed(FailureReason::mailNotResponding, FailureToast::mailDidNotRespond())},
        {"no sheet", Outcome::failed(FailureReason::snoozeDialogDidNotOpen), target,
         pickFailed(FailureReason::snoozeDialogDidNotOpen)},
        {"no time to press", Outcome::failed(FailureReason::timedOut), target,
         pickFailed(FailureReason::timedOut)},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(PickerWork::acted(example.outcome, example.target), example.expected);
    }
}

// The same reason leads to different toasts by route: an outcome of failed(timedOut) with a target
// has none in the table above, whereas timedOut on a dated snooze pick has finishInMail. Undated
// snoozes and mailbox picks get the bare reason.
TEST(PickerWorkPicks, ATimedOutSnoozeWithADateAsksTheUserToFinishInMail) {
    const auto calendar = gmtCalendar();
    EXPECT_EQ(PickerWork::timedOut(Pick::snooze(1'790'000'000.0, *calendar)),
              pickFailed(FailureReason::timedOut, FailureToast::finishInMail()));
    EXPECT_EQ(PickerWork::timedOut(Pick::snooze(std::nullopt, *calendar)),
              pickFailed(FailureReason::timedOut));
    EXPECT_EQ(PickerWork::timedOut(Pick::mailbox(receiptsEntry, MailboxPickerMode::moveTo)),
              pickFailed(FailureReason::timedOut));
}

// Declaration order matters: `fake` is built from `scheduler`, and `mail`, built on `fake`, is
// destroyed before both.
struct PickerWorkLoad : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    std::unique_ptr<sim::SimulatedMail> mail;

    // Puts a new simulated Mail in place for each call, then loads from it, so a test can load
    // several kinds without one scenario leaking into the next through `mail`.
    PickerLoad load(const PickerKind& kind, const MailScenario& scenario = MailScenario::defaultMail()) {
        mail = std::make_unique<sim::SimulatedMail>(fake, scenario);
        // Drops the calls made while building the Mail, leaving only those of the load in the log.
        fake.clearCallLog();
        const PickerWork::Ports ports{
            fake, scheduler, [](std::int32_t) {
                // The process id is ignored: each load sees the same English table with a single
                // string.
                return std::optional(MailStrings{"en", {{MailString::schedule, "Schedule"}}, {}});
            }};
        return PickerWork::load(kind, mail->pid(), ports);
    }
    // A failed load, or an offer of other content, gives an empty list rather than an error. A
    // check that a path is absent therefore means little unless another check finds a path
    // present.
    static std::vector<std::vector<std::string>> displayPaths(const PickerLoad& load) {
        std::vector<std::vector<std::string>> paths;
        const auto* offer = load.as<PickerLoad::Offer>();
        const auto* mailboxes = offer ? offer->content.as<PickerContent::Mailboxes>() : nullptr;
        // One branch is a temporary, so the conditional yields a copy of the entries, which the
        // range-for keeps alive for the whole loop.
        for (const MailboxEntry& entry : mailboxes ? mailboxes->entries : std::vector<MailboxEntry>{}) {
            paths.push_back(entry.displayPath);
        }
        return paths;
    }
};

// Compares complete paths, so {"Home", "Projects"} is not found through {"Home", "Projects",
// "Kestrova"}.
bool contains(const std::vector<std::vector<std::string>>& paths, const std::vector<std::string>& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST_F(PickerWorkLoad, OffersTheMailboxesOfMailsMoveToMenu) {
    const auto paths = displayPaths(load(PickerKind::mailbox(MailboxPickerMode::moveTo)));
    EXPECT_TRUE(contains(paths, {"Home", "Projects", "Kestrova"}));
    EXPECT_TRUE(contains(paths, {"Work", "Clients"}));
    EXPECT_FALSE(contains(paths, {"Home", "Inbox"})) << "the selection's own mailbox is disabled";
}

// Ends in the same failure as the "item disabled" row of the table for PickerWork::loaded.
TEST_F(PickerWorkLoad, NothingSelectedClosesTheMovePickerWithoutReadingTheMailboxes) {
    EXPECT_EQ(load(PickerKind::mailbox(MailboxPickerMode::copyTo), MailScenario::defaultMail().selection(0)),
              failure(FailureReason::nothingSelected, FailureToast::selectMessageFirst()));
}

// Inbox, left out of the move list, is present here, and a selection of 0 does not close the
// picker.
TEST_F(PickerWorkLoad, TheGoToListHoldsEveryMailboxEvenWithNothingSelected) {
    const auto paths = displayPaths(
        load(PickerKind::mailbox(MailboxPickerMode::goTo), MailScenario::defaultMail().selection(0)));
    EXPECT_TRUE(contains(paths, {"Home", "Inbox"}));
    EXPECT_TRUE(contains(paths, {"Work", "Clients"}));
}

// The palette holds two lists that fail apart: `file` is empty without a selection while `goTo`
// keeps its mailboxes.
TEST_F(PickerWorkLoad, ThePaletteLoadNeverFailsAndOffersNoFilingRowsWithNothingSelected) {
    const PickerLoad palette = load(PickerKind::palette(), MailScenario::defaultMail().selection(0));
    const auto* offer = palette.as<PickerLoad::Offer>();
    // Stops the test here, as the pointer is dereferenced next.
    ASSERT_NE(offer, nullptr);
    const auto* content = offer->content.as<PickerContent::Palette>();
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->goTo.empty());
    EXPECT_TRUE(content->file.empty());

    // An endless latency means no read is answered, so the load has to give up by itself and still
    // make an offer, with both lists empty.
    fake.setLatency(mail->pid(), std::numeric_limits<double>::infinity());
    // Called directly because the fixture's load would first replace the Mail that was just slowed
    // down.
    EXPECT_EQ(PickerWork::load(PickerKind::palette(), mail->pid(),
                               {fake, scheduler, [](std::int32_t) { return std::optional<MailStrings>(); }}),
              PickerLoad::offer(PickerContent::palette({}, {})))
        << "a Mail that does not answer leaves the palette without mailboxes";
}

TEST_F(PickerWorkLoad, SnoozeAndSnippetPickersLoadWhatTheyNeed) {
    EXPECT_EQ(load(PickerKind::snooze()), PickerLoad::offer(PickerContent::snooze()));
    EXPECT_EQ(load(PickerKind::snippets()), PickerLoad::offer(PickerContent::snippets()));
    // The log was cleared by the second load, so it speaks for the snippets alone and not for the
    // snooze load before it.
    EXPECT_TRUE(fake.callLog().empty()) << "nothing is read for snippets";
}

} // namespace
} // namespace kestrova
