// The record of every failure reason, and the table built from them once.

#include "core/feedback/FailureReasonSpec.hpp"

#include "core/support/RawValues.hpp"

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace kestrova {

// Each enumerator has its own case and there is no default, so a compiler that warns about
// unhandled enumerators can point out a reason added without a decision here. Reasons that need no
// message share one long group; the two with a message of their own name it after that group.
FailureReasonSpec FailureReasonSpec::make(FailureReason reason) {
    switch (reason) {
    case FailureReason::menuItemMissing:
    case FailureReason::menuItemOutsideMenu:
    case FailureReason::mailLanguageUnknown:
    case FailureReason::mailStringMissing:
    case FailureReason::unrecognizedMenuTitle:
    case FailureReason::notSend:
    case FailureReason::menuItemDisabled:
    case FailureReason::menuPressFailed:
    case FailureReason::menuBarNotFound:
    case FailureReason::selectionUnreadable:
    case FailureReason::secondPressNotReady:
    case FailureReason::timedOut:
    case FailureReason::cancelled:
    case FailureReason::cancelledAfterFirstPress:
    case FailureReason::windowNotFound:
    case FailureReason::messageListNotFound:
    case FailureReason::messageListNotFocusable:
    case FailureReason::listFocusNotConfirmed:
    case FailureReason::readingPaneNotFound:
    case FailureReason::readingPaneNotFocusable:
    case FailureReason::selectionNotSettable:
    case FailureReason::keyNotPosted:
    case FailureReason::sidebarNotFound:
    case FailureReason::sidebarHidden:
    case FailureReason::sidebarUnreadable:
    case FailureReason::sidebarRowNotSelected:
    case FailureReason::mailboxNotFound:
    case FailureReason::mailboxNotSelectable:
    case FailureReason::noMailboxes:
    case FailureReason::noArchiveMailbox:
    case FailureReason::snoozeDialogDidNotOpen:
    case FailureReason::snoozeDialogNotRecognized:
    case FailureReason::snoozeUnexpectedValue:
    case FailureReason::composeWindowStayedOpen:
    case FailureReason::linkNotCopied:
    case FailureReason::composeWindowChanged:
    case FailureReason::messageBodyNotFound:
    case FailureReason::textNotInserted:
    case FailureReason::automationDenied:
    case FailureReason::onlyOwnMessages:
    case FailureReason::tooManySenders:
    case FailureReason::unexpectedMailAlert:
    case FailureReason::nothingDone:
    case FailureReason::selectionChanged:
    case FailureReason::selectionNotKept:
    case FailureReason::tooManySelected:
    case FailureReason::selectModeEnded:
    case FailureReason::notInMessageWindow:
    case FailureReason::handledByApp:
    case FailureReason::noMenuItem:
        // An empty record leaves toast absent, which stands for the Command's own failure text.
        return {};
    case FailureReason::nothingSelected:
        return {.toast = FailureToast::selectMessageFirst()};
    case FailureReason::mailNotResponding:
        return {.toast = FailureToast::mailDidNotRespond()};
    }
    // Only a value cast from outside the enumeration gets here: a programming error.
    std::abort();
}

// The table is a local static: the first call builds it, even with several threads calling, and
// later calls only index it. The returned reference points into that table, so callers need not
// copy the record.
const FailureReasonSpec& spec(FailureReason reason) {
    static const std::vector<FailureReasonSpec> table = [] {
        std::vector<FailureReasonSpec> specs;
        specs.reserve(caseCount<FailureReason>());
        // Records are stored in the order allCases gives, while the lookup below uses the
        // enumerator's numeric value. Both agree only while the values run from 0 without gaps in
        // that same order: the reason with value 3 must be the fourth one pushed.
        for (const FailureReason each : allCases<FailureReason>()) {
            specs.push_back(FailureReasonSpec::make(each));
        }
        return specs;
    }();
    // A value past the end throws std::out_of_range instead of reading beyond the table; make is
    // not reached for it.
    return table.at(static_cast<std::size_t>(reason));
}

} // namespace kestrova
