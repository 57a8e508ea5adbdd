/*
 * Describes a specific failure message as data and leaves its wording until it is shown. A variant
 * holds either a payload, such as the mailbox or filing report concerned, or one of the fixed
 * messages. Callers build a message through the static factories, may inspect it with as, and get
 * the wording from text once the failed Command is known.
 */
#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/UnsubscribeBlock.hpp"
#include "core/filing/QuickFileReport.hpp"
#include "core/mail/MailboxEntry.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace kestrova {

/// A failure message of its own, for failures where the Command's generic failure text would say
/// too little.
struct FailureToast {
    // Keeps the whole mailbox entry, not a finished sentence, so the message can still be compared
    // and inspected by its mailbox.
    struct CantGoTo {
        MailboxEntry mailbox;
        bool operator==(const CantGoTo&) const = default;
    };
    /// The filing shortcut's mailbox is gone from Mail.
    struct QuickFileMailboxMissing {
        QuickFileReport report;
        bool operator==(const QuickFileMailboxMissing&) const = default;
    };
    /// The move or copy of a filing failed.
    struct QuickFileNotFiled {
        QuickFileReport report;
        bool operator==(const QuickFileNotFiled&) const = default;
    };
    // The failure itself is stored; UnsubscribeBlock words it when the text is asked for.
    struct UnsubscribeBlockFailure {
        UnsubscribeBlock::Failure failure;
        bool operator==(const UnsubscribeBlockFailure&) const = default;
    };
    /// The messages without a payload, each with a fixed text.
    enum class Fixed {
        mailDidNotRespond,
        selectMessageFirst,
        /// The text is the Command's own second-press toast.
        secondPressNotReady,
        noArchiveMailbox,
        finishInMail,
        automationDenied,
        openMailFirst,
        notArchived,
        selectionChanged,
        setAsideNotArchived,
        snippetMessageChanged,
        undoPartial,
        notInMessageWindow,
    };

    using Value =
        std::variant<CantGoTo, QuickFileMailboxMissing, QuickFileNotFiled, UnsubscribeBlockFailure, Fixed>;

    // Holds exactly one alternative at a time, so a message with a payload cannot also be a Fixed
    // one.
    Value value;

    // Kept in the header so that other code can use the same wording; fixedText returns it for the
    // Fixed value of that name.
    static constexpr std::string_view notInMessageWindowText = "Not in a message window";

    // The factories with a payload take it by value and move it into the variant, so a caller that
    // passes a temporary or moves its own object avoids a copy.
    static FailureToast cantGoTo(MailboxEntry mailbox) { return {CantGoTo{std::move(mailbox)}}; }
    static FailureToast quickFileMailboxMissing(QuickFileReport report) {
        return {QuickFileMailboxMissing{std::move(report)}};
    }
    static FailureToast quickFileNotFiled(QuickFileReport report) {
        return {QuickFileNotFiled{std::move(report)}};
    }
    static FailureToast unsubscribeBlock(UnsubscribeBlock::Failure failure) {
        return {UnsubscribeBlockFailure{std::move(failure)}};
    }
    static FailureToast mailDidNotRespond() { return {Fixed::mailDidNotRespond}; }
    static FailureToast selectMessageFirst() { return {Fixed::selectMessageFirst}; }
    static FailureToast secondPressNotReady() { return {Fixed::secondPressNotReady}; }
    static FailureToast noArchiveMailbox() { return {Fixed::noArchiveMailbox}; }
    static FailureToast finishInMail() { return {Fixed::finishInMail}; }
    static FailureToast automationDenied() { return {Fixed::automationDenied}; }
    static FailureToast openMailFirst() { return {Fixed::openMailFirst}; }
    static FailureToast notArchived() { return {Fixed::notArchived}; }
    static FailureToast selectionChanged() { return {Fixed::selectionChanged}; }
    static FailureToast setAsideNotArchived() { return {Fixed::setAsideNotArchived}; }
    static FailureToast snippetMessageChanged() { return {Fixed::snippetMessageChanged}; }
    static FailureToast undoPartial() { return {Fixed::undoPartial}; }
    static FailureToast notInMessageWindow() { return {Fixed::notInMessageWindow}; }

    // Gives a pointer into value, or null when another alternative is stored: on the result of
    // openMailFirst(), as<CantGoTo>() is null and as<Fixed>() points to the enumerator. The
    // pointer must not outlive this object or a new assignment to value.
    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    /// The text shown when `command` failed with this message.
    std::string text(Command command) const;

    // Two messages are equal only when they hold the same alternative with equal contents.
    bool operator==(const FailureToast&) const = default;
};

} // namespace kestrova
