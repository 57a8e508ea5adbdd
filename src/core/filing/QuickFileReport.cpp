/*
 * Words the toasts for a filing that found its messages already there, lost its mailbox or failed
 * part way, from the fields of one report.
 */
#include "core/filing/QuickFileReport.hpp"

#include "core/support/RawValues.hpp"

namespace kestrova {

std::string QuickFileReport::alreadyThereToast() const {
    return "Already in " + mailbox;
}

std::string QuickFileReport::missingToast() const {
    return mailbox + " isn't in Mail any more";
}

std::string QuickFileReport::notFiledToast() const {
    // The lower-case verb is the mode's raw value: "move" or "copy".
    const std::string couldNot =
        std::string{", but couldn't "} + std::string{rawValue(mode)} + " to " + mailbox;
    // flagged is an optional, so this tests that a colour was set, whichever it is.
    if (flagged && read) {
        return "Flagged and marked read" + couldNot;
    }
    if (flagged) {
        return "Flagged" + couldNot;
    }
    if (read) {
        return "Marked read" + couldNot;
    }
    return "Can't " + std::string{rawValue(mode)} + " to " + mailbox;
}

} // namespace kestrova
