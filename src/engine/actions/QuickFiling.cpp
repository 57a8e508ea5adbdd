/*
 * Files the selected messages into one mailbox, optionally flagging them and marking them read
 * first. The target mailbox is looked up before any change, so a missing one is found while Mail
 * is still untouched. Flag, mark and move then run in that order, with a running count of the Undo
 * presses that would take them back. Success and later failures both report that count.
 */
#include "engine/actions/QuickFiling.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/filing/QuickFile.hpp"
#include "core/filing/QuickFileReport.hpp"
#include "engine/actions/MenuCommands.hpp"
#include "engine/mail/MailPort.hpp"
#include "engine/mail/MailboxSource.hpp"

#include <string>
#include <utility>
#include <variant>

namespace kestrova::QuickFiling {

namespace {

/// Filing's Move or Copy: time to open the menu and press the mailbox.
constexpr Duration fileSpan = Duration::seconds(2.5);

/// Whether the filing's mailbox can take the selection (false: it is there already), or the
/// failed result that ends the filing.
using MailboxCheck = std::variant<bool, ActionFailure>;

// Opens the way for the filing without changing any message. A bool is returned only when the
// mailbox was found; every other outcome is a finished failure.
MailboxCheck findMailbox(const QuickFile& quickFile, MailPort& mail) {
    MenuCommands::LookUp lookup = MenuCommands::lookUp(menuItem(quickFile.mode), mail);
    if (auto* box = std::get_if<ActionFailure>(&lookup)) {
        return std::move(*box);
    }
    const MenuItem& item = std::get<MenuItem>(lookup);
    // An unknown state is refused as well, which is stricter than the plain menu press.
    if (item.enabled != true) {
        return ActionFailure{ActionResult::fails(FailureReason::nothingSelected, std::nullopt, false,
                                                 FailureToast::selectMessageFirst())};
    }
    const MailboxLookup mailbox = mail.mailbox(item.node, quickFile.mailbox, true);
    if (std::holds_alternative<MailboxLookup::Unresolved>(mailbox.value)) {
        return ActionFailure{ActionResult::notResponding()};
    }
    if (std::holds_alternative<MailboxLookup::NotFound>(mailbox.value)) {
        const QuickFileReport report{.mailbox = quickFile.mailboxName(), .mode = quickFile.mode};
        return ActionFailure{ActionResult::fails(FailureReason::mailboxNotFound, std::nullopt, false,
                                                 FailureToast::quickFileMailboxMissing(report))};
    }
    // Mail disables the mailbox that already holds the selection; an unknown state is no such sign.
    return std::get<MailboxLookup::Found>(mailbox.value).enabled != false;
}

} // namespace

ActionResult file(const QuickFile& quickFile, MailPort& mail, bool rowsReadable,
                  const std::function<bool()>& isCancelled) {
    const std::string name = quickFile.mailboxName();
    const MailboxCheck check = findMailbox(quickFile, mail);
    if (const auto* box = std::get_if<ActionFailure>(&check)) {
        return box->result;
    }
    if (!std::get<bool>(check)) {
        return ActionResult::succeeds(
            CommandSuccess::alreadyFiled(QuickFileReport{.mailbox = name, .mode = quickFile.mode}));
    }
    // Counts the changes made so far; a flag, a two-press mark and the move come to 1 + 2 + 1 = 4.
    int undoPresses = 0;
    bool read = false;
    // Each failure after the first change says what was done, and how many Undo presses take it back.
    const auto notFiled = [&](FailureReason reason, std::optional<std::string> menuIdentifier, int presses) {
        ActionResult failed = ActionResult::fails(
            reason, std::move(menuIdentifier), presses > 0,
            FailureToast::quickFileNotFiled(QuickFileReport{
                .mailbox = name, .mode = quickFile.mode, .flagged = quickFile.flag, .read = read}));
        failed.undoSteps = presses;
        return failed;
    };
    if (quickFile.flag) {
        const ActionResult flagged = MenuCommands::pressEnabled(menuItem(*quickFile.flag), mail);
        if (!flagged.succeeded) {
            // Returned as it is, since the flag is the first change and nothing has to be taken
            // back.
            return flagged;
        }
        undoPresses = 1;
    }
    if (quickFile.marksRead) {
        if (isCancelled()) {
            return notFiled(FailureReason::cancelledAfterFirstPress, std::nullopt, undoPresses);
        }
        const ActionResult marked =
            MenuCommands::pressMenuCommand(Command::markRead, mail, rowsReadable, isCancelled);
        if (!marked.succeeded) {
            const CommandFailure& failure = *marked.failure;
            // A partial mark means that its first press went through, so it adds one: after a flag
            // that makes 2.
            return notFiled(failure.reason, failure.menuIdentifier, undoPresses + (failure.partial ? 1 : 0));
        }
        // A mark that was done already pressed nothing and adds nothing. Otherwise the mark's own
        // count is used, which is 2 when it went through its counterpart, and a result without a
        // count stands for one press.
        if (!marked.success.as<CommandSuccess::AlreadyDone>()) {
            undoPresses += marked.undoSteps.value_or(1);
        }
        read = true;
    }
    if (isCancelled()) {
        return notFiled(FailureReason::cancelledAfterFirstPress, std::nullopt, undoPresses);
    }
    const MailboxEntry entry(quickFile.mailbox, {});
    // The 2.5 seconds start here, so time spent on flagging and marking is not taken from the
    // move.
    const MailboxSource::Result moved =
        mail.pressMailbox(entry, menuItem(quickFile.mode), mail.clock().now() + fileSpan);
    if (!moved.succeeded) {
        // The move itself is not counted, as it did not succeed; only the earlier changes are.
        return notFiled(moved.failure.value_or(FailureReason::menuPressFailed), std::nullopt, undoPresses);
    }
    return ActionResult::succeeds(
        CommandSuccess::quickFiled(QuickFileReport{
            .mailbox = name, .mode = quickFile.mode, .flagged = quickFile.flag, .read = read}),
        undoPresses + 1);
}

} // namespace kestrova::QuickFiling
