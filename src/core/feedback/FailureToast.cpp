/*
 * Turns a failure message into the words the user sees. The public method visits the stored
 * variant with Texts, which asks the mailbox, filing or unsubscribe code to word a payload and
 * passes a message without payload to fixedText. The Command travels along because one fixed
 * message takes its wording from that Command's spec.
 */
#include "core/feedback/FailureToast.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/filing/QuickFileUndo.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/mail/SendAndArchive.hpp"
#include "core/snooze/SnoozeFormat.hpp"

#include <cstdlib>

namespace kestrova {

namespace {
// The switch has no default, so a compiler that checks enumerations can report a new Fixed value
// that has no text yet.
std::string fixedText(FailureToast::Fixed fixed, Command command) {
    using Fixed = FailureToast::Fixed;
    switch (fixed) {
    case Fixed::mailDidNotRespond:
        return "Mail didn't respond";
    case Fixed::selectMessageFirst:
        return std::string{MailboxList::nothingSelectedToast};
    case Fixed::secondPressNotReady:
        // A Command without a second-press toast falls back to its general failure text, so this
        // message has wording for every Command.
        return spec(command).secondPressNotReadyToast.value_or(spec(command).failureToast);
    case Fixed::noArchiveMailbox:
        return "Choose an Archive mailbox in Kestrova Settings";
    case Fixed::finishInMail:
        return std::string{SnoozeFormat::finishInMailToast};
    case Fixed::automationDenied:
        return "Allow Kestrova to control Mail in System Settings › Privacy & Security › Automation";
    case Fixed::openMailFirst:
        return "Open Mail first";
    case Fixed::notArchived:
        return std::string{SendAndArchive::notArchivedToast};
    case Fixed::selectionChanged:
        return "Selection changed";
    case Fixed::setAsideNotArchived:
        return "Set aside, but couldn't archive";
    case Fixed::snippetMessageChanged:
        return "Snippet not inserted. The message changed.";
    case Fixed::undoPartial:
        return std::string{QuickFileUndo::partialToast};
    case Fixed::notInMessageWindow:
        return std::string{FailureToast::notInMessageWindowText};
    }
    // Only a value cast from outside the enumeration gets here: a programming error.
    std::abort();
}

// std::visit hands over only the stored alternative, so the Command is kept as a member. Each
// alternative of Value needs an overload here, or the visit does not compile.
struct Texts {
    Command command;

    std::string operator()(const FailureToast::CantGoTo& toast) const {
        return MailboxList::goToFailureToast(toast.mailbox);
    }
    std::string operator()(const FailureToast::QuickFileMailboxMissing& toast) const {
        return toast.report.missingToast();
    }
    std::string operator()(const FailureToast::QuickFileNotFiled& toast) const {
        return toast.report.notFiledToast();
    }
    std::string operator()(const FailureToast::UnsubscribeBlockFailure& toast) const {
        return UnsubscribeBlock::text(toast.failure);
    }
    std::string operator()(FailureToast::Fixed fixed) const { return fixedText(fixed, command); }
};
} // namespace

std::string FailureToast::text(Command command) const {
    return std::visit(Texts{command}, value);
}

} // namespace kestrova
