/*
 * Words the outcome of a Command as a toast. A success is a variant, and SuccessToast has one
 * overload for each kind of outcome: it combines the Command's spec with facts about the selection
 * and the inbox into a text, an optional detail and an undo hint, or returns nothing when no toast
 * is due. A failure takes its own message first and the Command's general text otherwise. The
 * small functions for counts, links and filing reports supply parts of these sentences.
 */
#include "core/feedback/Toast.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/commands/InboxZero.hpp"
#include "core/mail/FlagColor.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/mail/SendAndArchive.hpp"
#include "core/snooze/SnoozeFormat.hpp"
#include "core/support/Text.hpp"

#include <utility>

namespace kestrova {

// The detail follows after a comma, so speech gets both parts as one phrase.
std::string Toast::spokenText() const {
    return detail ? text + ", " + *detail : text;
}

// An unknown list mode stays unknown: absent gives absent, not a guess at messages.
std::optional<SelectionUnit> selectionUnit(std::optional<bool> organizedByConversation) {
    if (!organizedByConversation) {
        return std::nullopt;
    }
    return *organizedByConversation ? SelectionUnit::conversations : SelectionUnit::messages;
}

// The unit's raw value is used unchanged, whatever the count. countedSelection below therefore
// passes on only counts of 2 or more.
std::string SelectionCount::phrase() const {
    return std::to_string(count) + " " + std::string{rawValue(unit)};
}

// Alternatives not named here, such as WentTo or AlreadyDone, give false. The compiler does not
// ask for a new alternative to be added to this list.
bool CommandSuccess::actedOnSelection() const {
    return std::holds_alternative<Moved>(value) || std::holds_alternative<Copied>(value) ||
           std::holds_alternative<Snoozed>(value) || std::holds_alternative<SetAside>(value) ||
           std::holds_alternative<QuickFiled>(value) || std::holds_alternative<Done>(value);
}

// Only exactly 1 gets the singular; 3 gives "Copied 3 links".
std::string copiedLinksText(int count) {
    return count == 1 ? "Copied link" : "Copied " + std::to_string(count) + " links";
}

// The parts are added in a fixed order: verb, count, mailbox, then the marks. A move of a
// selection phrased "3 messages" to Work, also marked read, gives "Moved 3 messages to Work ·
// read".
std::string toast(const QuickFileReport& report, const std::optional<SelectionCount>& count) {
    std::string text = report.mode == QuickFileMode::move ? "Moved" : "Copied";
    if (count) {
        text += " " + count->phrase();
    }
    text += " to " + report.mailbox;
    if (report.read) {
        text += " · read";
    }
    if (report.flagged) {
        // The local string named text does not get in the way here: before a double colon, the
        // language looks only for namespaces, types and templates.
        text += " · " + text::lowercased(name(*report.flagged));
    }
    return text;
}

namespace CommandFeedback {

namespace {

Toast success(std::string text, std::optional<std::string> detail = std::nullopt, bool undoHint = false) {
    return Toast{.text = std::move(text), .detail = std::move(detail), .undoHint = undoHint};
}

/// The texts that name how many rows a Command acted on; other Commands keep their success text.
std::optional<std::string> countedText(Command command, const SelectionCount& selection) {
    const std::string phrase = selection.phrase();
    // Absent means that the Command has no counted wording, and the caller then uses its plain
    // success text. Listing those Commands instead of writing a default lets a compiler report a
    // new one.
    switch (command) {
    case Command::archive:
    case Command::archiveThenPrevious:
        return "Archived " + phrase;
    case Command::trash:
        return "Moved " + phrase + " to Trash";
    case Command::junk:
        return "Marked " + phrase + " as junk";
    case Command::toggleFlag:
        return "Flag toggled on " + phrase;
    case Command::markRead:
        return "Marked " + phrase + " read";
    case Command::markUnread:
        return "Marked " + phrase + " unread";
    case Command::replyLater:
        return "Set aside " + phrase;
    case Command::next:
    case Command::previous:
    case Command::reply:
    case Command::replyAll:
    case Command::forward:
    case Command::compose:
    case Command::search:
    case Command::undo:
    case Command::snooze:
    case Command::toggleMute:
    case Command::getNewMail:
    case Command::expandConversations:
    case Command::collapseConversations:
    case Command::openMessage:
    case Command::returnToList:
    case Command::goToInbox:
    case Command::goToFlagged:
    case Command::goToSent:
    case Command::goToDrafts:
    case Command::goToRemindMe:
    case Command::goToArchive:
    case Command::moveTo:
    case Command::copyTo:
    case Command::goToMailbox:
    case Command::selectAll:
    case Command::deselectAll:
    case Command::toggleSelect:
    case Command::showHelp:
    case Command::send:
    case Command::sendAndArchive:
    case Command::copyMessageLink:
    case Command::nextInConversation:
    case Command::previousInConversation:
    case Command::goToReplyLater:
    case Command::insertSnippet:
    case Command::quickFile:
    case Command::unsubscribeAndBlock:
        break;
    }
    return std::nullopt;
}

/// The success toast of one Command, case by case.
class SuccessToast {
public:
    // The facts and the clock are kept as references, so this object must not outlive the
    // arguments it was built from.
    SuccessToast(Command command, const ToastFacts& facts, const SnoozeClock& clock)
        : command_(command), spec_(spec(command)), facts_(facts), clock_(clock) {}

    // The text comes from the menu title that was toggled, not from the Command, since one Command
    // can stand for two opposite results.
    std::optional<Toast> operator()(const CommandSuccess::Toggled& toggled) const {
        return success(withCount(toggled.title.successToast), inboxDetail(), undoable(command_));
    }
    std::optional<Toast> operator()(const CommandSuccess::Moved& moved) const {
        // With two or more rows the sentence is built here around the count; otherwise MailboxList
        // words it. The same split applies to copies below.
        const auto count = countedSelection();
        return success(count ? "Moved " + count->phrase() + " to " + moved.mailbox.name()
                             : MailboxList::moveToast(moved.mailbox),
                       inboxDetail(), undoable(command_));
    }
    std::optional<Toast> operator()(const CommandSuccess::Copied& copied) const {
        const auto count = countedSelection();
        return success(count ? "Copied " + count->phrase() + " to " + copied.mailbox.name()
                             : MailboxList::copyToast(copied.mailbox),
                       inboxDetail(), undoable(command_));
    }
    std::optional<Toast> operator()(const CommandSuccess::Snoozed& snoozed) const {
        // No undo hint is passed, so it stays off whatever the Command's spec says.
        return success(SnoozeFormat::toast(snoozed.until, clock_), inboxDetail());
    }
    std::optional<Toast> operator()(const CommandSuccess::WentTo&) const { return std::nullopt; }
    std::optional<Toast> operator()(const CommandSuccess::CopiedLinks& links) const {
        return success(copiedLinksText(links.count));
    }
    std::optional<Toast> operator()(const CommandSuccess::SentNotArchived&) const {
        return success(std::string{SendAndArchive::notFoundToast});
    }
    std::optional<Toast> operator()(const CommandSuccess::MailShortcuts&) const { return std::nullopt; }
    std::optional<Toast> operator()(const CommandSuccess::SetAside& setAside) const {
        // Mail's Undo cannot take back the archiving as well.
        return success(withCount(setAside.archived ? "Set aside and archived" : "Set aside"), inboxDetail(),
                       undoable(command_) && !setAside.archived);
    }
    std::optional<Toast> operator()(const CommandSuccess::QuickFiled& filed) const {
        const bool moved = filed.report.mode == QuickFileMode::move;
        // The qualified name picks the overload for filing reports, not the toast function of
        // CommandFeedback. The inbox count is added only for a move, which the report knows and
        // the Command alone does not, so inboxDetail is not used here.
        return success(kestrova::toast(filed.report, countedSelection()),
                       moved && facts_.inboxRemaining
                           ? std::optional(InboxZero::detail(*facts_.inboxRemaining))
                           : std::nullopt,
                       undoable(command_));
    }
    std::optional<Toast> operator()(const CommandSuccess::AlreadyFiled& filed) const {
        return success(filed.report.alreadyThereToast());
    }
    std::optional<Toast> operator()(const CommandSuccess::UnsubscribedAndBlocked& done) const {
        // The undo hint depends on the result, not on the Command: it needs at least one archived
        // message.
        return success(UnsubscribeBlock::toast(done.report, false), std::nullopt, done.report.archived >= 1);
    }
    std::optional<Toast> operator()(const CommandSuccess::Done&) const {
        // A Command without a success text succeeds silently. This check must stay ahead of the
        // value_or below, which reads successToast even when a counted text exists.
        if (!spec_.successToast) {
            return std::nullopt;
        }
        const auto count = countedSelection();
        // For archive with a selection phrased "3 messages" this gives "Archived 3 messages". With
        // one message, or for a Command that countedText does not word, it is absent and the plain
        // text is used.
        const auto counted = count ? countedText(command_, *count) : std::nullopt;
        return success(counted.value_or(*spec_.successToast), inboxDetail(), undoable(command_));
    }
    std::optional<Toast> operator()(const CommandSuccess::AlreadyDone&) const {
        // Tries the Command's text for work already done, then its success text, then the word
        // "Done", so this outcome always has a toast.
        return success(spec_.alreadyDoneToast.value_or(spec_.successToast.value_or("Done")));
    }
    std::optional<Toast> operator()(const CommandSuccess::RemindMeSheetOpened&) const { return std::nullopt; }
    std::optional<Toast> operator()(const CommandSuccess::InsertedWithoutSubject&) const {
        return success("Inserted, but couldn't fill in the subject.");
    }

private:
    /// A single message, or an unknown count, always gets the plain text.
    std::optional<SelectionCount> countedSelection() const {
        // A count of 1 gives nothing, 2 is the first to be named.
        if (facts_.selection && facts_.selection->count >= 2) {
            return facts_.selection;
        }
        return std::nullopt;
    }

    std::string withCount(const std::string& text) const {
        // The phrase goes at the end, so it suits only texts that still read well with a count
        // after them.
        const auto count = countedSelection();
        return count ? text + " " + count->phrase() : text;
    }

    /// Messages left in the inbox, told only for Commands whose messages leave the list.
    std::optional<std::string> inboxDetail() const {
        const auto change = spec_.effect.mailChange();
        // This tests whether the count is known, not whether it is zero: an empty inbox still gets
        // its detail. A Command without a mail change gets none.
        if (!facts_.inboxRemaining || !change) {
            return std::nullopt;
        }
        // Both kinds of removal count as leaving, including the one that depends on a Reply Later
        // setting.
        const bool leaves = change->removal == MailChange::Removal::leaves ||
                            change->removal == MailChange::Removal::leavesIfReplyLaterArchives;
        return leaves ? std::optional(InboxZero::detail(*facts_.inboxRemaining)) : std::nullopt;
    }

    Command command_;
    const CommandSpec& spec_;
    const ToastFacts& facts_;
    const SnoozeClock& clock_;
};

} // namespace

std::optional<Toast> toast(Command command, const CommandSuccess& success, const ToastFacts& facts,
                           const SnoozeClock& clock) {
    // The visitor is a temporary that lives until the visit returns, so its references to facts
    // and clock stay valid throughout.
    return std::visit(SuccessToast{command, facts, clock}, success.value);
}

// Only the failure's own toast is looked at; without a failure or without a toast in it, the
// Command's general failure text is shown. The reason is not consulted here, so a message tied to
// it must already have been put into the failure.
Toast failureToast(Command command, const std::optional<CommandFailure>& failure) {
    std::string text = failure && failure->toast ? failure->toast->text(command) : spec(command).failureToast;
    return Toast{.text = std::move(text), .detail = std::nullopt, .isFailure = true};
}

// A Command whose effect has no mail change is not undoable, so the flag is read only when there
// is one.
bool undoable(Command command) {
    const auto change = spec(command).effect.mailChange();
    return change && change->undoable;
}

// Answers from the Command's spec alone, before any selection is known; no mail change means no
// counting.
bool countsSelection(Command command) {
    const auto change = spec(command).effect.mailChange();
    return change && change->countsRows;
}

} // namespace CommandFeedback

} // namespace kestrova
