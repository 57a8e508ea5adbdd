#include "app/delegate/AppDelegate.hpp"

namespace kestrova {

// The session line and the Command's own line; the rest of the reactions are still to come.
void AppDelegate::engineDidCarryOut(MailEngine&, const CommandOutcome& outcome) {
    writePendingSessionLine();
    log_->append(CommandLogEntry::commandLine(outcome.command, outcome.context, outcome.time, outcome.failure,
                                              outcome.success));
}

void AppDelegate::engineDidDeactivate(MailEngine&) {}

bool AppDelegate::engineIsHelpVisible(MailEngine&) {
    return helpPanel_->isVisible();
}

void AppDelegate::engineShouldDismissHelp(MailEngine&) {
    helpPanel_->close();
}

void AppDelegate::enginePrefixDidChange(MailEngine&, const std::optional<PrefixReport>&) {}

void AppDelegate::engineSelectModeRingDidChange(MailEngine&, const std::optional<platform::AXRect>&) {}

} // namespace kestrova
