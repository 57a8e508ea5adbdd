/*
 * Supplies the hint on making Snooze hide messages, or nothing where the macOS version is too old
 * for it.
 */
#include "core/panes/RemindMeHint.hpp"

namespace kestrova::RemindMeHint {

std::optional<std::string> text(int macOSMajorVersion) {
    // The limit is exclusive: 26 gives nothing, 27 and later give the text.
    if (macOSMajorVersion < 27) {
        return std::nullopt;
    }
    return "By default, Mail keeps a message in the Inbox when you set Remind Me on it, so Snooze doesn’t "
           "hide "
           "it. To hide snoozed messages until their reminder, choose Mail ▸ Settings ▸ General and set "
           "Remind "
           "Me behavior to Move to “Remind Me”. When the reminder is due, the message comes back to the top "
           "of "
           "the Inbox.";
}

} // namespace kestrova::RemindMeHint
