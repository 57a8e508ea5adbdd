/*
 * Runs Send & Archive in a simulated Mail and checks what the user and the log would see. A Route
 * describes the Mail, the reply and any disturbance; run() plays it and seen() reduces the outcome
 * to a Seen that is compared with the expected one. The order in run() matters: the original is
 * read before the reply window opens, and disturbances come after the tie is recorded. Two further
 * tests cover the tie after a refused Send and how the original is chosen.
 */
#include "engine/actions/SendAndArchiveWork.hpp"

#include "core/feedback/Toast.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using sim::MailScenario;
using sim::MailSend;
using sim::MailWindowId;

const std::string originalId = "<plan-3@home.example>";
const sim::MailboxPath homeArchive{"Home", "Archive"};

/// A second viewer, behind the first, that Mail may put in front after Send.
constexpr MailWindowId otherViewer = 9;

/// How one run goes: the Mail it runs in, the reply and what happens before Send & Archive.
struct Route {
    // The defaults describe the plain successful route, a tied reply from the viewer, so a case
    // names just what differs.
    MailScenario scenario = MailScenario::defaultMail();
    sim::MailEffectTimes effects{};
    sim::MailWriteTimes writes{};
    std::string subject = "Re: Holiday plans";
    /// The reply was tied to its original when it opened.
    bool tied = true;
    std::function<void(MailActionsRig&)> meanwhile{};
    /// Seconds after the Command's start from which it counts as cancelled.
    std::optional<double> cancelAt{};
};

/// What the user and the Command Log see of one run.
struct Seen {
    std::optional<FailureReason> failure{};
    std::optional<NotArchivedReason> notArchived{};
    std::string toast{};
    bool archived = false;
    bool sent = true;
    // Every field takes part, so a case that leaves one out expects its default: sent, not
    // archived, no reason and an empty toast.
    bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << (seen.failure ? "failed " + std::string(rawValue(*seen.failure)) : std::string("succeeded"))
         << (seen.notArchived ? " not archived: " + std::string(rawValue(*seen.notArchived)) : std::string())
         << ", \"" << seen.toast << "\"" << (seen.archived ? ", archived" : "")
         << (seen.sent ? ", sent" : ", not sent");
}

// Taking the texts from SendAndArchive makes the cases check which toast is chosen, not how it is
// worded.
const std::string archivedToast{SendAndArchive::archivedToast};
const std::string notFoundToast{SendAndArchive::notFoundToast};
const std::string notArchivedToast{SendAndArchive::notArchivedToast};

Seen archived() {
    return {.toast = archivedToast, .archived = true};
}
// Each reason shares one toast, so the reason itself is what tells these outcomes apart.
Seen notArchived(NotArchivedReason reason) {
    return {.notArchived = reason, .toast = notFoundToast};
}
// By default the reply window is expected to be still open, which is what sent as false stands
// for.
Seen sendFailed(FailureReason reason, std::string toast, bool sent = false) {
    return {.failure = reason, .toast = std::move(toast), .sent = sent};
}

struct SendAndArchiveWorkTest : ::testing::Test, MailActionsRig {
    SendAndArchiveWorkTest() { scripted = false; }

    // Turns a model window id into the key used to look up its accessibility element: id 1 becomes
    // "w1".
    std::string windowKey(MailWindowId id) const { return "w" + std::to_string(id); }

    // Plays one route from a newly shown Mail to its outcome. The caller has to clear cancelled
    // first, since a route may set it and nothing here resets it.
    Seen run(const Route& route) {
        show(route.scenario, route.effects, route.writes);
        // Taken before the disturbance, so a route that moved any message but the original would
        // fail the check in seen().
        const sim::MailState start = state();
        // Has to come before the reply opens, while the viewer or message window with the original
        // is still in front.
        const std::optional<TiedOriginal> tie = workflows.selectedOriginal(pid());
        EXPECT_TRUE(tie.has_value());
        // Mail opens the reply in front, addressed to the original's sender.
        const MailWindowId compose = mail->model().openWindow(
            {.content = sim::MailCompose{.subject = route.subject, .to = {"Ada Byron"}},
             .focus = sim::MailWindowFocus::body});
        // Without a recorded tie, the command has to find the original by subject and recipients,
        // which is why the reply is addressed to the original's sender.
        if (route.tied && tie) {
            ties.record(*tie, element(windowKey(compose)));
        }
        if (route.meanwhile) {
            route.meanwhile(*this);
        }
        // Read after the disturbance, so cancelAt counts from the command itself. The clock is the
        // scheduler's: with cancelAt at 2.0, a check at 1.9 seconds goes on and one at 2.0
        // cancels.
        const double began = scheduler.now().secondsSince2001;
        const auto isCancelledNow = [&] {
            return cancelled ||
                   (route.cancelAt && scheduler.now().secondsSince2001 - began >= *route.cancelAt);
        };
        const ActionResult result = actions.perform(Command::sendAndArchive, CommandContext::composeWindow,
                                                    pid(), {}, std::nullopt, 0, isCancelledNow);
        // Lets pending effects of the simulated Mail finish before the final state is read.
        settle();
        EXPECT_FALSE(result.undoSteps);
        return seen(start, result, compose);
    }

    // Reduces the run to a Seen and checks on the way that no message except the original changed
    // its mailbox. The original is exempt because routes may archive it or move it elsewhere.
    Seen seen(const sim::MailState& start, const ActionResult& result, MailWindowId compose) {
        const sim::MailState now = state();
        for (const sim::MailMessage& before : start.messages) {
            const sim::MailMessage* after = now.message(before.messageId);
            if (before.messageId != originalId) {
                EXPECT_TRUE(after && after->mailbox == before.mailbox) << before.messageId << " was moved";
            }
        }
        // The reply counts as sent once its window is gone from the model, whatever the result
        // claims.
        Seen seen{.archived = now.message(originalId)->mailbox == homeArchive, .sent = !now.window(compose)};
        // Failures take their toast from a different function than successes, and must not be
        // marked partial.
        if (result.failure) {
            seen.failure = result.failure->reason;
            seen.toast = CommandFeedback::failureToast(Command::sendAndArchive, result.failure).text;
            EXPECT_FALSE(result.failure->partial);
            return seen;
        }
        // A reply that left without its original being archived is a success that carries a
        // reason, not a failure.
        if (const auto* sent = result.success.as<CommandSuccess::SentNotArchived>()) {
            seen.notArchived = sent->reason;
        }
        const std::optional<Toast> toast = CommandFeedback::toast(
            Command::sendAndArchive, result.success, {}, testing::clockAt("UTC", "en_US", 2026, 1, 5, 9, 0));
        // A success may come without a toast, in which case the text stays empty and the
        // comparison shows it.
        if (toast) {
            seen.toast = toast->text;
            EXPECT_FALSE(toast->undoHint);
        }
        return seen;
    }
};

Route fromMessageWindow() {
    return {.scenario = MailScenario::defaultMail().messageWindow()};
}

/// The user selects `messageId` in the viewer before sending.
std::function<void(MailActionsRig&)> selecting(std::string messageId) {
    // The id is captured by value because the returned function runs after this call has ended.
    return [messageId](MailActionsRig& rig) { rig.mail->model().select(MailScenario::viewer, {messageId}); };
}

/// A second viewer stands behind the first.
Route withOtherViewer(MailSend send) {
    Route route;
    route.effects.send = send;
    route.meanwhile = [](MailActionsRig& rig) {
        // Windows are listed front to back, so appending puts the new viewer behind the others.
        rig.mail->model().change([](sim::MailState& state) {
            state.windows.push_back(
                {.id = otherViewer, .content = sim::MailViewer{.shownMailbox = {"Work", "Inbox"}}});
        });
    };
    return route;
}

/// Mail stops answering for the viewer's contents once the reply has left, while Archive is still
/// held, so the list is found before Send and not when archiving.
Route viewerUnreadableAfterSend() {
    Route route;
    route.effects.send.archiveHeldFor = 1.0;
    route.meanwhile = [](MailActionsRig& rig) {
        // The fault arrives at 0.5 seconds, between Send and the moment Archive is released at
        // 1.0. Earlier it would spoil the search before Send; later the archiving could already be
        // done.
        rig.scheduler.makeSerialQueue("user", platform::QualityOfService::userInitiated)
            ->asyncAfter(Duration::seconds(0.5), [&rig, viewer = rig.node("w1")] {
                rig.fake.injectFault(viewer, {.call = std::nullopt, .name = "AXChildren"});
            });
    };
    return route;
}

TEST_F(SendAndArchiveWorkTest, EachRouteEndsInItsOutcomeAndArchivesNothingButTheOriginal) {
    // Designated initializers can't reach nested members such as effects.send.archiveHeldFor, so
    // these cases change a copy of the route instead.
    const auto with = [](Route route, const std::function<void(Route&)>& change) {
        change(route);
        return route;
    };
    // The cases run from full success, through replies sent without archiving, to replies not
    // sent. Archive is held for 2.0 seconds in one case and 4.0 in another, on either side of the
    // three-second limit, so the first archives and the second gives archiveNotEnabled.
    const struct {
        const char* name;
        Route route;
        Seen seen;
    } cases[] = {
        {"replied from the viewer, tied", {}, archived()},
        {"replied from the viewer, found by subject and recipients", {.tied = false}, archived()},
        {"replied from a message window while the viewer still selects the original", fromMessageWindow(),
         archived()},
        {"replied from a message window while the viewer selects another message",
         with(fromMessageWindow(),
              [](Route& route) { route.meanwhile = selecting("<plan-1@home.example>"); }),
         archived()},
        {"Archive enabled late, within its three seconds",
         with({}, [](Route& route) { route.effects.send.archiveHeldFor = 2.0; }), archived()},
        {"a reply without a prefix and without a tie",
         {.subject = "Holiday plans", .tied = false},
         notArchived(NotArchivedReason::noOriginal)},
        {"the user selected another message with the same subject",
         {.meanwhile = selecting("<plan-2@home.example>")},
         notArchived(NotArchivedReason::selectionMoved)},
        {"the original moved away meanwhile, Mail selecting its neighbour",
         {.meanwhile =
              [](MailActionsRig& rig) {
                  // The original goes to Receipts and its neighbour becomes the selection.
                  // Archiving whatever is selected would then hit the wrong message, which seen()
                  // would report as moved.
                  rig.mail->model().change([](sim::MailState& state) {
                      for (sim::MailMessage& message : state.messages) {
                          if (message.messageId == originalId) {
                              message.mailbox = {"Home", "Receipts"};
                          }
                      }
                  });
                  rig.mail->model().select(MailScenario::viewer, {"<plan-2@home.example>"});
              }},
         notArchived(NotArchivedReason::selectionMoved)},
        {"Mail put another viewer in front after Send", withOtherViewer({.frontAfterClose = otherViewer}),
         notArchived(NotArchivedReason::viewerNotFocused)},
        {"the message window would not come to the front",
         with(fromMessageWindow(),
              [](Route& route) {
                  // The viewer selects another message, so archiving needs the message window. The
                  // viewer comes to the front after Send and the window order can't be changed,
                  // which leaves the command without a usable window.
                  route.meanwhile = selecting("<plan-1@home.example>");
                  route.effects.send.frontAfterClose = MailScenario::viewer;
                  route.writes.windowOrder = std::nullopt;
              }),
         notArchived(NotArchivedReason::viewerNotFocused)},
        {"the viewer's list was not found when archiving", viewerUnreadableAfterSend(),
         notArchived(NotArchivedReason::messageListNotFound)},
        {"Archive stayed disabled", with({}, [](Route& route) { route.effects.send.archiveHeldFor = 4.0; }),
         notArchived(NotArchivedReason::archiveNotEnabled)},
        {"pressing Archive failed",
         with({},
              [](Route& route) { route.scenario.failingPress(std::string(MailMenuIdentifier::archive)); }),
         notArchived(NotArchivedReason::archivePressFailed)},
        {"cancelled once the window had closed",
         with({},
              [](Route& route) {
                  // The cancellation at 1.0 falls into the wait for Archive, which lasts until
                  // 2.0. The reply has already left, so this is a success with a reason rather
                  // than a failure.
                  route.effects.send.archiveHeldFor = 2.0;
                  route.cancelAt = 1.0;
              }),
         notArchived(NotArchivedReason::cancelled)},
        {"the window never closed", with({}, [](Route& route) { route.effects.send.after = std::nullopt; }),
         sendFailed(FailureReason::composeWindowStayedOpen, notArchivedToast)},
        {"the window showed a sheet",
         with({}, [](Route& route) { route.effects.send.ending = MailSend::Ending::sheet; }),
         sendFailed(FailureReason::composeWindowStayedOpen, notArchivedToast)},
        {"a modal dialog took focus",
         with({}, [](Route& route) { route.effects.send.ending = MailSend::Ending::dialog; }),
         sendFailed(FailureReason::composeWindowStayedOpen, notArchivedToast)},
        {"cancelled while the window was watched",
         with({},
              [](Route& route) {
                  // With a window that doesn't close, the cancellation at 2.0 ends the watch. The
                  // failure is then cancelled, not composeWindowStayedOpen as in the same case
                  // without cancelAt.
                  route.effects.send.after = std::nullopt;
                  route.cancelAt = 2.0;
              }),
         sendFailed(FailureReason::cancelled, "Can't send")},
        {"cancelled before Send",
         {.meanwhile = [](MailActionsRig& rig) { rig.cancelled = true; }},
         sendFailed(FailureReason::cancelled, "Can't send")},
        {"Send refused",
         with({}, [](Route& route) { route.scenario.failingPress(std::string(MailMenuIdentifier::send)); }),
         sendFailed(FailureReason::menuPressFailed, "Can't send")},
    };
    for (const auto& testCase : cases) {
        // The case cancelled before Send leaves this set, and the case after it would otherwise be
        // cancelled too.
        cancelled = false;
        EXPECT_EQ(run(testCase.route), testCase.seen) << testCase.name;
    }
}

TEST_F(SendAndArchiveWorkTest, AReplyThatCouldNotBeSentKeepsItsTieAndNothingIsPressedWithoutAWindow) {
    Route refused;
    refused.scenario.failingPress(std::string(MailMenuIdentifier::send));
    run(refused);
    const sim::MailState now = state();
    // The refused reply is still the front window. Its tie has to survive so that another attempt
    // can find the original.
    EXPECT_TRUE(ties.original(element(windowKey(now.windows.front().id))));

    show(MailScenario::defaultMail());
    // With no windows at all, the command fails before any press and names the window as the
    // reason.
    mail->model().change([](sim::MailState& state) { state.windows.clear(); });
    const ActionResult result = actions.perform(Command::sendAndArchive, CommandContext::composeWindow, pid(),
                                                {}, std::nullopt, 0, isCancelled);
    EXPECT_EQ(result, ActionResult::fails(FailureReason::windowNotFound));
}

TEST_F(SendAndArchiveWorkTest, ARepliesOriginalIsTheViewersSingleSelectedRowOrTheMessageWindowsMessage) {
    show(MailScenario::defaultMail());
    const std::optional<TiedOriginal> fromViewer = workflows.selectedOriginal(pid());
    ASSERT_TRUE(fromViewer);
    EXPECT_EQ(fromViewer->facts.sender, "Ada Byron");
    EXPECT_EQ(fromViewer->viewer, element("w1"));
    EXPECT_FALSE(fromViewer->messageWindow);

    // Two selected rows leave it open which one was replied to, so no original is given.
    mail->model().select(MailScenario::viewer, {originalId, "<plan-2@home.example>"});
    EXPECT_FALSE(workflows.selectedOriginal(pid()));

    show(MailScenario::defaultMail().messageWindow());
    const std::optional<TiedOriginal> fromWindow = workflows.selectedOriginal(pid());
    ASSERT_TRUE(fromWindow);
    // Both windows are kept: the message window shows the original, and the viewer behind it has
    // the same message selected.
    EXPECT_EQ(fromWindow->viewer, element("w1"));
    EXPECT_EQ(fromWindow->messageWindow, element("w2"));

    // The viewer behind selects another message than the window shows.
    mail->model().select(MailScenario::viewer, {"<bill@shop.example>"});
    // When the original is read, window and viewer have to agree. A selection that changes after
    // the tie is recorded is another matter: the table expects that route to archive.
    EXPECT_FALSE(workflows.selectedOriginal(pid()));
}

} // namespace
} // namespace kestrova
