/*
 * Runs the unsubscribe, block and archive work against a simulated Mail and compares whole
 * results, along with Mail's state or the keys it received. showMail has to run before the work
 * does: it fills the optionals that work and perform dereference, and a table row's own changes
 * are made on what it built. read turns the selection into a plan, while perform is handed its
 * senders directly, so the tests of one do not depend on the other. The last test goes below both,
 * to the routines that find and select rows.
 */
#include "engine/workflows/MailUnsubscribeBlockWork.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "sim/mail/MailContextMenus.hpp"
#include "sim/mail/MailScripts.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using sim::MailBlockingQuirks;
using sim::MailScenario;
using UnsubscribeBlock::BlockOutcome;
using UnsubscribeBlock::Report;
using UnsubscribeBlock::Sender;
using UnsubscribeBlock::SenderGroup;
using UnsubscribeBlock::SenderResult;
using UnsubscribeBlock::UnsubscribeOutcome;
namespace status = platform::AutomationStatus;

// A selection is given by message id and a result by sender, and the two need not look alike: the
// message with club.example in its id comes from a sender at chess.example.
const std::string shopMail = "<bill@shop.example>";
const std::string clubMail = "<news@club.example>";
const std::string adaMail = "<plan-3@home.example>";
const Sender shop{"offers@shop.example", "Corner Shop"};
const Sender clubSender{"news@chess.example", "Chess Club"};
const Sender ada{"ada@home.example", "Ada Byron"};

/// Mail's scripts, answering `selectedSenders` only so many times and failing it after.
struct ScriptsConfirmingOnly final : platform::AppleScript {
    struct Object final : platform::ScriptObject {
        Object(ScriptsConfirmingOnly& owner, std::unique_ptr<platform::ScriptObject> inner)
            : owner(owner), inner(std::move(inner)) {}
        bool compile() override { return inner->compile(); }
        platform::AppleScriptReply execute(const platform::AppleEvent& event) override {
            // The script is called by handler name, which arrives in lower case, so it is compared
            // in that form and not as the source spells it.
            const bool confirms =
                event.parameters.at("snam") == platform::AppleEventDescriptor::text("selectedsenders");
            // The count goes down only for a confirming call, since the left side is tested first.
            // With confirmations at 1, the first such call sees 1, passes and leaves 0; the second
            // sees 0 and fails, as do those after it.
            if (confirms && owner.confirmations-- <= 0) {
                // A script error with this number is reported as a plain failure, not as a timeout
                // or a refusal of automation.
                return platform::AppleScriptError{-1728};
            }
            return inner->execute(event);
        }
        ScriptsConfirmingOnly& owner;
        std::unique_ptr<platform::ScriptObject> inner;
    };
    explicit ScriptsConfirmingOnly(platform::AppleScript& inner) : inner(inner) {}
    platform::AppleScriptReply run(const std::string& source) override { return inner.run(source); }
    std::unique_ptr<platform::ScriptObject> makeScript(const std::string& source) override {
        return std::make_unique<Object>(*this, inner.makeScript(source));
    }
    platform::AppleScript& inner;
    int confirmations = 1000;
};

struct MailUnsubscribeBlockWorkTest : ::testing::Test, MailActionsRig {
    std::optional<sim::MailScripts> scripts;
    // Refers to the scripts above, so those have to be in place before it and have to be replaced
    // together with it.
    std::optional<ScriptsConfirmingOnly> confirming;
    std::optional<sim::MailContextMenus> menus;

    void SetUp() override { scripted = false; }

    void showMail(MailScenario scenario, std::vector<std::string> selection) {
        // The old menus were built on the Mail of the call before, so they go before show puts up
        // the next scenario.
        menus.reset();
        show(scenario);
        mail->model().select(MailScenario::viewer, std::move(selection));
        menus.emplace(*mail, fake, scheduler);
        scripts.emplace(mail->model(), &scheduler);
        // A new wrapper also starts from the full count again, so a limit set by one table row
        // does not reach the next.
        confirming.emplace(*scripts);
        settle();
    }

    MailUnsubscribeBlockWork work() {
        return MailUnsubscribeBlockWork({access, workspace, *scripts, *confirming});
    }

    ActionResult perform(const std::vector<Sender>& senders) {
        std::vector<SenderGroup> groups;
        for (const Sender& sender : senders) {
            // The count is 1 whatever the inbox holds. The archived number does not follow from
            // it: the row for the sender without an unsubscribe link passes 1 here and expects 2
            // archived.
            groups.push_back({sender, 1});
        }
        return work().perform(groups, pid(), actions, isCancelled);
    }

    std::vector<std::string> inbox() const {
        std::vector<std::string> ids;
        const sim::MailState now = state();
        for (const sim::MailMessage* message : now.messagesIn(MailScenario::inbox())) {
            ids.push_back(message->messageId);
        }
        return ids;
    }
};

ActionResult succeeded(std::vector<SenderResult> results, int archived) {
    return ActionResult::succeeds(
        CommandSuccess::unsubscribedAndBlocked(Report{std::move(results), archived}));
}

// The senders' own outcomes are kept in the toast while the archived number is 0, so blocking that
// worked is still reported when archiving did not.
ActionResult notArchived(FailureReason reason, std::optional<std::string> menu,
                         std::vector<SenderResult> results, bool partial) {
    return ActionResult::fails(
        reason, std::move(menu), partial,
        FailureToast::unsubscribeBlock(UnsubscribeBlock::NotArchived{{std::move(results), 0}}));
}

TEST_F(MailUnsubscribeBlockWorkTest, ReadsTheSelectionAndPlansWithWhomTheUserWroteTo) {
    // Two things decide between asking and going ahead: the number of senders, and whether the
    // user ever wrote to the only one. The shop alone goes; a single sender the user has written
    // to asks; shop and club together ask.
    const struct {
        std::string name;
        std::vector<std::string> selection;
        UnsubscribeBlock::Plan plan;
    } cases[] = {
        {"two list senders ask",
         {shopMail, clubMail},
         UnsubscribeBlock::Plan::ask(UnsubscribeBlock::severalQuestion(2, {}), {{shop, 1}, {clubSender, 2}})},
        {"one sender the user never wrote to goes", {shopMail}, UnsubscribeBlock::Plan::go({{shop, 1}})},
        {"one sender the user wrote to asks",
         {"<plan-2@home.example>"},
         UnsubscribeBlock::Plan::ask(
             UnsubscribeBlock::oneQuestion(Sender{"ben@ito.example", "Ben Ito"}, true),
             {{Sender{"ben@ito.example", "Ben Ito"}, 1}})},
        {"nothing selected",
         {},
         UnsubscribeBlock::Plan::fail(FailureReason::nothingSelected, FailureToast::selectMessageFirst())},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        showMail(MailScenario::defaultMail().mailingLists(), entry.selection);
        const auto read = work().read();
        // An empty selection gets here too: its failure is a plan within a Reading. An
        // ActionFailure means the reading itself did not succeed.
        ASSERT_TRUE(std::holds_alternative<UnsubscribeBlockWork::Reading>(read));
        EXPECT_EQ(std::get<UnsubscribeBlockWork::Reading>(read).plan, entry.plan);
    }
}

TEST_F(MailUnsubscribeBlockWorkTest, AReadThatFailsEndsTheCommandWithItsResult) {
    const struct {
        std::string name;
        std::function<void(sim::MailScripts&, sim::MailModel&)> setUp;
        ActionResult result;
    } cases[] = {
        {"automation denied", [](sim::MailScripts& s, sim::MailModel&) { s.setAutomation(status::denied); },
         ActionResult::fails(FailureReason::automationDenied, std::nullopt, false,
                             FailureToast::automationDenied())},
        {"automation still undecided after asking",
         [](sim::MailScripts& s, sim::MailModel&) { s.setAutomation(status::undecided, status::undecided); },
         ActionResult::fails(FailureReason::automationDenied, std::nullopt, false,
                             FailureToast::automationDenied())},
        {"Mail too slow", [](sim::MailScripts& s, sim::MailModel&) { s.setTimesOut(true); },
         ActionResult::notResponding()},
        {"no viewer to read",
         [](sim::MailScripts&, sim::MailModel& model) {
             // Mail still runs and answers, but the script has no front message viewer to ask.
             model.change([](sim::MailState& state) { state.windows.clear(); });
         },
         ActionResult::fails(FailureReason::selectionUnreadable)},
        {"Mail quit",
         [](sim::MailScripts&, sim::MailModel& model) {
             // The reason is the one for a Mail that does not respond; the toast is what tells the
             // user to open it.
             model.change([](sim::MailState& state) { state.running = false; });
         },
         ActionResult::fails(FailureReason::mailNotResponding, std::nullopt, false,
                             FailureToast::openMailFirst())},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        showMail(MailScenario::defaultMail().mailingLists(), {shopMail});
        entry.setUp(*scripts, mail->model());
        const auto read = work().read();
        ASSERT_TRUE(std::holds_alternative<ActionFailure>(read));
        EXPECT_EQ(std::get<ActionFailure>(read).result, entry.result);
    }
}

TEST_F(MailUnsubscribeBlockWorkTest, UnsubscribesBlocksAndArchivesEachSender) {
    showMail(MailScenario::defaultMail().mailingLists(), {shopMail, clubMail});
    // Results come in the order the senders were passed, not sorted by address or grouped by
    // outcome.
    EXPECT_EQ(perform({shop, clubSender}),
              succeeded({{shop, UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked},
                         {clubSender, UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked}},
                        2));
    settle();
    EXPECT_EQ(state().blocking.blockedSenders, (std::vector<std::string>{shop.address, clubSender.address}));
    EXPECT_EQ(state().blocking.unsubscribed, (std::vector<std::string>{shop.address, clubSender.address}));
    EXPECT_FALSE(state().blocking.contextMenu);
    const std::vector<std::string> left = inbox();
    // None of the selected messages may be left, and the size below shows that the other three
    // were not archived with them.
    EXPECT_EQ(std::ranges::count(left, shopMail) + std::ranges::count(left, clubMail), 0);
    EXPECT_EQ(left.size(), 3u);
}

/// One row per way a sender's steps end, and per row of the failure table met in Mail.
TEST_F(MailUnsubscribeBlockWorkTest, EachSenderAndEachFailureEndsAsMailLetsIt) {
    const auto notPartial = [](FailureReason reason) { return ActionResult::fails(reason); };
    // One result for three moments: a sheet already open before the first sender, an alert that
    // does not go away and a sheet after Block. It is marked partial in all of them, even the
    // first, where no sender was handled.
    const auto mailAsked = ActionResult::fails(FailureReason::unexpectedMailAlert, std::nullopt, true,
                                               FailureToast::unsubscribeBlock(UnsubscribeBlock::MailAsked{}));
    // The outcome of Unsubscribe decides what follows. When it was pressed but no alert came, it
    // counts as failed and Block is still tried; when the press itself is refused, or no menu
    // opens, both count as failed. Archiving goes on in each of these, so the command as a whole
    // succeeds with 1 archived.
    const struct {
        std::string name;
        MailScenario scenario;
        std::vector<std::string> selection;
        std::vector<Sender> senders;
        std::function<void(MailUnsubscribeBlockWorkTest&)> setUp;
        ActionResult result;
        // Left out in rows that expect no key at all; the row without a menu expects six presses
        // of Escape.
        std::vector<std::string> keysToMail{};
    } cases[] = {
        {"no unsubscribe link, still blocked",
         MailScenario::defaultMail().mailingLists(),
         {adaMail},
         {ada},
         {},
         succeeded({{ada, UnsubscribeOutcome::noLink, BlockOutcome::blocked}}, 2)},
        {"already blocked: nothing pressed",
         MailScenario::defaultMail().mailingLists(),
         {shopMail},
         {shop},
         [](MailUnsubscribeBlockWorkTest& test) {
             test.mail->model().change(
                 [](sim::MailState& state) { state.blocking.blockedSenders = {shop.address}; });
         },
         succeeded({{shop, UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked}}, 1)},
        {"no alert after Unsubscribe: Block still follows",
         MailScenario::defaultMail().mailingLists({.alert = MailBlockingQuirks::Alert::none}),
         {shopMail},
         {shop},
         {},
         succeeded({{shop, UnsubscribeOutcome::failed, BlockOutcome::blocked}}, 1)},
        {"the alert as a dialog",
         MailScenario::defaultMail().mailingLists({.alert = MailBlockingQuirks::Alert::dialog}),
         {shopMail},
         {shop},
         {},
         succeeded({{shop, UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked}}, 1)},
        {"two unsubscribe buttons: the default one",
         MailScenario::defaultMail().mailingLists({.twoUnsubscribeButtons = true}),
         {shopMail},
         {shop},
         {},
         succeeded({{shop, UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked}}, 1)},
        {"a foreign menu on the row: the cell's is Mail's",
         MailScenario::defaultMail().mailingLists({.menu = MailBlockingQuirks::Menu::foreignOnRow}),
         {shopMail},
         {shop},
         {},
         succeeded({{shop, UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked}}, 1)},
        {"no menu at all: Escape, and only the archiving is done",
         MailScenario::defaultMail().mailingLists({.menu = MailBlockingQuirks::Menu::none}),
         {shopMail},
         {shop},
         {},
         succeeded({{shop, UnsubscribeOutcome::failed, BlockOutcome::failed}}, 1),
         std::vector<std::string>(6, "53")},
        {"Unsubscribe refused outright: Block not tried",
         MailScenario::defaultMail().mailingLists().failing(
             "contextMenu/1",
             {sim::FakeAXCallKind::performAction, "AXPress", platform::AXErrorCode::failure}),
         {shopMail},
         {shop},
         {},
         succeeded({{shop, UnsubscribeOutcome::failed, BlockOutcome::failed}}, 1)},
        {"no window with a list",
         MailScenario::defaultMail().mailingLists().composeWindow(),
         {shopMail},
         {shop},
         {},
         notPartial(FailureReason::selectionNotSettable)},
        {"cancelled before the first sender",
         MailScenario::defaultMail().mailingLists(),
         {shopMail},
         {shop},
         [](MailUnsubscribeBlockWorkTest& test) { test.cancelled = true; },
         notPartial(FailureReason::cancelled)},
        {"cancelled between two senders",
         MailScenario::defaultMail().mailingLists(),
         {shopMail, clubMail},
         {shop, clubSender},
         [](MailUnsubscribeBlockWorkTest& test) {
             // The first question gets 1 > 1, which is false, and the work begins; from the second
             // on, with 2 > 1, it is told to stop. Something has been pressed by then, hence a
             // partial result with a reason of its own.
             test.isCancelled = [&test, asked = 0]() mutable { return ++asked > 1 || test.cancelled; };
         },
         ActionResult::fails(FailureReason::cancelledAfterFirstPress, std::nullopt, true)},
        {"a sheet open before the first sender",
         MailScenario::defaultMail().mailingLists().overlay(sim::MailOverlay::sheet),
         {shopMail},
         {shop},
         {},
         mailAsked},
        {"the alert stays",
         MailScenario::defaultMail().mailingLists({.alertStays = true}),
         {shopMail},
         {shop},
         {},
         mailAsked},
        {"a sheet after Block",
         MailScenario::defaultMail().mailingLists({.sheetAfterBlock = true}),
         {shopMail},
         {shop},
         {},
         mailAsked},
        {"the senders' messages cannot be selected alone",
         MailScenario::defaultMail().mailingLists(),
         {shopMail},
         {shop},
         [](MailUnsubscribeBlockWorkTest& test) { test.confirming->confirmations = 1; },
         notArchived(FailureReason::selectionNotSettable, std::nullopt,
                     {{shop, UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked}}, true)},
        {"the Archive press fails",
         MailScenario::defaultMail().mailingLists().failingPress(std::string(MailMenuIdentifier::archive)),
         {shopMail},
         {shop},
         {},
         notArchived(FailureReason::menuPressFailed, std::string(MailMenuIdentifier::archive),
                     {{shop, UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked}}, true)},
        {"nothing done for a sender without rows",
         MailScenario::defaultMail().mailingLists(),
         {shopMail},
         {Sender{"ghost@nowhere.example", "Ghost"}},
         {},
         ActionResult::fails(FailureReason::nothingDone, std::nullopt, false,
                             FailureToast::unsubscribeBlock(UnsubscribeBlock::NothingDone{}))},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        cancelled = false;
        // An earlier row may have set the flag or put in a counting function, so both are restored
        // before this row's setUp.
        isCancelled = [this] { return cancelled; };
        showMail(entry.scenario, entry.selection);
        // Rows without a setUp hold an empty function, and calling one would throw.
        if (entry.setUp) {
            entry.setUp(*this);
        }
        // Marks where this row's keys begin, so the Escapes of an earlier row are not counted
        // again.
        const std::size_t keysBefore = events.keysReceived(pid()).size();
        EXPECT_EQ(perform(entry.senders), entry.result);
        settle();
        std::vector<std::string> keys;
        const std::vector<platform::EventRef> received = events.keysReceived(pid());
        for (const platform::EventRef& event :
             std::vector(received.begin() + static_cast<std::ptrdiff_t>(keysBefore), received.end())) {
            // A key press also ends in a key up, so counting key downs gives one entry for each
            // press. The entry is the key code as text, 53 for Escape.
            if (event->type() == platform::EventTypeCode::keyDown) {
                keys.push_back(
                    std::to_string(event->integerField(platform::EventField::keyboardEventKeycode)));
            }
        }
        EXPECT_EQ(keys, entry.keysToMail);
    }
}

TEST_F(MailUnsubscribeBlockWorkTest, SelectOnlyKeepsTheRowsOfTheWantedSendersAndStopsWhenCancelled) {
    showMail(MailScenario::defaultMail().mailingLists(), {});
    // A second Corner Shop row from another address: named like the shop, not from it.
    mail->model().addMessage({.messageId = "<fake@shop.example>",
                              .sender = "Corner Shop",
                              .subject = "Offers",
                              .date = 1'780'001'000,
                              .mailbox = MailScenario::inbox(),
                              .address = "offers@sh0p.example"});
    settle();
    const auto list = actions.navigation().messageList(pid(), false);
    ASSERT_TRUE(list);
    UnsubscribeBlockRoutines routines(fake, scheduler, workspace, actions.navigation());
    // Rows are found by the sender they show, so the look-alike is listed with the real one under
    // the shop's address.
    const auto rows = routines.senderRows(*list, {shop});
    ASSERT_EQ(rows.at(shop.address).size(), 2u);
    UnsubscribeBlockScript script(*scripts);
    // Two rows go in and one stays: the script gives the address behind a selected message, which
    // tells the two apart where the shown name cannot. The answer is the number of rows kept.
    EXPECT_EQ(routines.selectOnly(rows.at(shop.address), {shop.address}, *list, script, pid(),
                                  [] { return false; }),
              1);
    settle();
    EXPECT_EQ(std::get<sim::MailViewer>(state().window(MailScenario::viewer)->content).selection,
              std::vector<std::string>{shopMail});
    // Whichever of the two rows is first, neither comes from the club, so no row is left. That is
    // reported as no value, not as 0.
    EXPECT_EQ(routines.selectOnly({rows.at(shop.address).front()}, {clubSender.address}, *list, script, pid(),
                                  [] { return false; }),
              std::nullopt);
    // The same call as the one that kept a row, now cancelled from its first question on.
    EXPECT_EQ(
        routines.selectOnly(rows.at(shop.address), {shop.address}, *list, script, pid(), [] { return true; }),
        std::nullopt);
}

} // namespace
} // namespace kestrova
