#pragma once

// The short message shown over Mail's window when a Command ends, and the facts the engine
// measures around a Command so that the message can count what it acted on.

#include "core/commands/Command.hpp"
#include "core/commands/NotArchivedReason.hpp"
#include "core/commands/UnsubscribeBlock.hpp"
#include "core/feedback/CommandFailure.hpp"
#include "core/filing/QuickFileReport.hpp"
#include "core/keymap/HelpSheet.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/mail/MenuToggle.hpp"
#include "core/snooze/SnoozeClock.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

struct Toast {
    /// The panel shows the undo key's cap followed by this text.
    static constexpr std::string_view undoHintText = "to undo";

    std::string text;
    /// A second, quieter part: "Inbox Zero" or "12 left".
    std::optional<std::string> detail;
    bool undoHint = false;
    /// Announced with a higher priority than a success.
    bool isFailure = false;

    /// What VoiceOver reads: the text, then ", " and the detail; the undo hint is not spoken.
    std::string spokenText() const;

    bool operator==(const Toast&) const = default;
};

/// What Mail's message list shows as rows; the raw value is the word used in counted toasts.
enum class SelectionUnit { messages, conversations };

template <> struct RawValues<SelectionUnit> {
    static constexpr std::array table{
        RawValue{SelectionUnit::messages, "messages"},
        RawValue{SelectionUnit::conversations, "conversations"},
    };
};

/// The unit of a list organised by conversation or not; nothing when that is unknown.
std::optional<SelectionUnit> selectionUnit(std::optional<bool> organizedByConversation);

/// How many rows a Command acted on.
struct SelectionCount {
    int count = 0;
    SelectionUnit unit = SelectionUnit::messages;

    /// "3 messages", "12 conversations".
    std::string phrase() const;

    bool operator==(const SelectionCount&) const = default;
};

/// What the engine measured around a Command.
struct ToastFacts {
    /// How many rows the Command acted on.
    std::optional<SelectionCount> selection;
    /// Messages left in the inbox afterwards.
    std::optional<int> inboxRemaining;

    bool operator==(const ToastFacts&) const = default;
};

/// How a Command succeeded: what its toast says and what the Command Log records.
struct CommandSuccess {
    /// A toggling menu item was pressed in this state.
    struct Toggled {
        MenuToggleTitle title;
        bool operator==(const Toggled&) const = default;
    };
    struct Moved {
        MailboxEntry mailbox;
        bool operator==(const Moved&) const = default;
    };
    struct Copied {
        MailboxEntry mailbox;
        bool operator==(const Copied&) const = default;
    };
    struct Snoozed {
        /// When the messages come back, seconds since 1970.
        double until = 0;
        bool operator==(const Snoozed&) const = default;
    };
    /// The mailbox now shown.
    struct WentTo {
        MailboxEntry mailbox;
        bool operator==(const WentTo&) const = default;
    };
    struct CopiedLinks {
        int count = 0;
        bool operator==(const CopiedLinks&) const = default;
    };
    /// Send & Archive sent the message but did not archive the original.
    struct SentNotArchived {
        NotArchivedReason reason;
        bool operator==(const SentNotArchived&) const = default;
    };
    /// Mail's own shortcuts, shown in the help overlay.
    struct MailShortcuts {
        std::vector<HelpSection> sections;
        bool operator==(const MailShortcuts&) const = default;
    };
    struct SetAside {
        /// The set-aside messages were also archived.
        bool archived = false;
        bool operator==(const SetAside&) const = default;
    };
    struct QuickFiled {
        QuickFileReport report;
        bool operator==(const QuickFiled&) const = default;
    };
    /// The messages were in the filing shortcut's mailbox already.
    struct AlreadyFiled {
        QuickFileReport report;
        bool operator==(const AlreadyFiled&) const = default;
    };
    struct UnsubscribedAndBlocked {
        UnsubscribeBlock::Report report;
        bool operator==(const UnsubscribedAndBlocked&) const = default;
    };
    struct Done {
        bool operator==(const Done&) const = default;
    };
    /// Every selected message already had the requested state.
    struct AlreadyDone {
        bool operator==(const AlreadyDone&) const = default;
    };
    struct RemindMeSheetOpened {
        bool operator==(const RemindMeSheetOpened&) const = default;
    };
    struct InsertedWithoutSubject {
        bool operator==(const InsertedWithoutSubject&) const = default;
    };

    using Value = std::variant<Toggled, Moved, Copied, Snoozed, WentTo, CopiedLinks, SentNotArchived,
                               MailShortcuts, SetAside, QuickFiled, AlreadyFiled, UnsubscribedAndBlocked,
                               Done, AlreadyDone, RemindMeSheetOpened, InsertedWithoutSubject>;

    Value value;

    static CommandSuccess toggled(MenuToggleTitle title) { return {Toggled{std::move(title)}}; }
    static CommandSuccess moved(MailboxEntry mailbox) { return {Moved{std::move(mailbox)}}; }
    static CommandSuccess copied(MailboxEntry mailbox) { return {Copied{std::move(mailbox)}}; }
    static CommandSuccess snoozed(double until) { return {Snoozed{until}}; }
    static CommandSuccess wentTo(MailboxEntry mailbox) { return {WentTo{std::move(mailbox)}}; }
    static CommandSuccess copiedLinks(int count) { return {CopiedLinks{count}}; }
    static CommandSuccess sentNotArchived(NotArchivedReason reason) { return {SentNotArchived{reason}}; }
    static CommandSuccess mailShortcuts(std::vector<HelpSection> sections) {
        return {MailShortcuts{std::move(sections)}};
    }
    static CommandSuccess setAside(bool archived) { return {SetAside{archived}}; }
    static CommandSuccess quickFiled(QuickFileReport report) { return {QuickFiled{std::move(report)}}; }
    static CommandSuccess alreadyFiled(QuickFileReport report) { return {AlreadyFiled{std::move(report)}}; }
    static CommandSuccess unsubscribedAndBlocked(UnsubscribeBlock::Report report) {
        return {UnsubscribedAndBlocked{std::move(report)}};
    }
    static CommandSuccess done() { return {Done{}}; }
    static CommandSuccess alreadyDone() { return {AlreadyDone{}}; }
    static CommandSuccess remindMeSheetOpened() { return {RemindMeSheetOpened{}}; }
    static CommandSuccess insertedWithoutSubject() { return {InsertedWithoutSubject{}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    /// The success acted on the selected messages (move, copy, snooze, set aside, filing, done):
    /// only then is the message list watched after a picker's action.
    bool actedOnSelection() const;

    bool operator==(const CommandSuccess&) const = default;
};

/// "Copied link" for one link, else "Copied 3 links".
std::string copiedLinksText(int count);

/// The success text of a filing: "Moved 3 messages to Receipts · read · orange". The count
/// phrase shows only when a count is given.
std::string toast(const QuickFileReport& report, const std::optional<SelectionCount>& count);

/// Turns the outcome of a Command into its toast. Per-Command texts come from the Command's
/// `CommandSpec`.
namespace CommandFeedback {

/// The toast of a success; nothing when the success has nothing to say. A count of two or more
/// rows is named in the text; an inbox count becomes the detail of Commands whose messages leave
/// the list.
std::optional<Toast> toast(Command command, const CommandSuccess& success, const ToastFacts& facts,
                           const SnoozeClock& clock);
/// The failure's own text when it carries one, else the Command's failure text.
Toast failureToast(Command command, const std::optional<CommandFailure>& failure);
/// Mail's Undo reverses the Command's change.
bool undoable(Command command);
/// The success toast counts the rows the Command acted on, so the engine measures them.
bool countsSelection(Command command);

} // namespace CommandFeedback

} // namespace kestrova
