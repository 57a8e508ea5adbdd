/*
 * Turns what the mail engine reports into what the user sees and hears: toasts, the help overlay,
 * the prefix legend, the select-mode ring and confirmation alerts. A carried-out command enters at
 * engineDidCarryOut, which logs it and then passes the same outcome to the toast, the Settings
 * window, the command's own follow-up and onboarding. Members that launch makes late can still be
 * null in made_, so those are tested before use, while the feedback centre and message links are
 * reached through accessors.
 */
#include "app/delegate/AppDelegate.hpp"
#include "app/feedback/FeedbackCenter.hpp"
#include "app/feedback/VoiceOverAssist.hpp"
#include "app/help/HelpPanel.hpp"
#include "app/links/MessageLinks.hpp"
#include "app/onboarding/OnboardingController.hpp"
#include "app/panels/SelectModeRingPanel.hpp"
#include "app/pickers/Pickers.hpp"
#include "app/ports/Activation.hpp"
#include "app/ports/Alerts.hpp"
#include "app/settings/AppSnippetStore.hpp"
#include "app/settings/SettingsPaneModels.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "core/feedback/PrefixLegend.hpp"
#include "core/keymap/HelpSheet.hpp"
#include "core/keymap/MailShortcuts.hpp"
#include "core/snooze/SnoozeClock.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/settings/SettingsStore.hpp"

namespace kestrova {

// A failure is decided first and never reads the facts. With inboxRemaining at 3, the toast gets 3
// in inbox zero mode and no count at all otherwise.
std::optional<Toast> AppDelegate::toast(const CommandOutcome& outcome, bool inboxZeroMode,
                                        const SnoozeClock& clock) {
    if (!outcome.succeeded) {
        return CommandFeedback::failureToast(outcome.command, outcome.failure);
    }
    const ToastFacts facts{outcome.facts.selection,
                           inboxZeroMode ? outcome.facts.inboxRemaining : std::nullopt};
    return CommandFeedback::toast(outcome.command, outcome.success, facts, clock);
}

// The session line first, so that an armed one precedes this Command's entry.
void AppDelegate::engineDidCarryOut(MailEngine& engine, const CommandOutcome& outcome) {
    writePendingSessionLine();
    // Failures are logged as well as successes, since the entry takes both fields.
    made_.log->append(CommandLogEntry::commandLine(outcome.command, outcome.context, outcome.time,
                                                   outcome.failure, outcome.success));
    showToast(outcome);
    noteMissingMailbox(outcome);
    if (outcome.succeeded) {
        reactToSuccess(engine, outcome);
    }
    // Onboarding hears failed commands too, and comes last, after the toast and the command's
    // follow-up.
    if (made_.onboarding) {
        made_.onboarding->heard(outcome);
    }
}

void AppDelegate::showToast(const CommandOutcome& outcome) {
    // The settings are read for each outcome, so a changed inbox zero mode applies from the next
    // toast on.
    std::optional<Toast> shown =
        toast(outcome, made_.settings->current().inboxZeroMode, makers_.snoozeClock());
    if (shown) {
        feedback()->show(std::move(*shown), outcome.mailWindowFrame);
    }
}

void AppDelegate::noteMissingMailbox(const CommandOutcome& outcome) {
    // Called for each outcome, so it filters here: the window may not be made yet, a success has
    // no failure, and a failure may carry no toast.
    if (!made_.settingsWindow || !outcome.failure || !outcome.failure->toast) {
        return;
    }
    // The pointer is null for other kinds of failure toast, which leaves the Quick File pane as it
    // was.
    if (const auto* missing = outcome.failure->toast->as<FailureToast::QuickFileMailboxMissing>()) {
        made_.settingsWindow->models().quickFiles->noteMissingMailbox(missing->report.mailbox);
    }
}

void AppDelegate::reactToSuccess(MailEngine& engine, const CommandOutcome& outcome) {
    if (outcome.command == Command::showHelp) {
        toggleHelp(engine, outcome);
    } else if (outcome.command == Command::insertSnippet) {
        // Without a picked snippet there is nothing to count as recently used.
        if (const std::optional<std::string> snippet = made_.pickers->lastPickedSnippet()) {
            made_.snippets->noteInserted(*snippet);
        }
    }
}

// With the None keymap the engine hands over Mail's own shortcut sections.
void AppDelegate::toggleHelp(MailEngine& engine, const CommandOutcome& outcome) {
    // Borrowed from the engine and passed on for this call only.
    const LayoutFallback* layout = &engine.keyboardLayout();
    if (const auto* mail = outcome.success.as<CommandSuccess::MailShortcuts>()) {
        made_.helpPanel->toggle(std::string(MailShortcuts::title),
                                MailShortcuts::sheet(mail->sections, engine.effectiveKeymap(), layout),
                                outcome.mailWindowFrame);
    } else {
        made_.helpPanel->toggle(std::string(HelpPanel::title),
                                HelpSheet::sections(layout, engine.effectiveKeymap()),
                                outcome.mailWindowFrame);
    }
}

// Takes down both the help overlay and the legend, as either would otherwise stay up after the
// engine stops.
void AppDelegate::engineDidDeactivate(MailEngine&) {
    made_.helpPanel->close();
    endPrefixLegend();
}

bool AppDelegate::engineIsHelpVisible(MailEngine&) {
    return made_.helpPanel->isVisible();
}

void AppDelegate::engineHelpTookKey(MailEngine&, std::uint16_t keyCode, bool reachesMail) {
    made_.helpPanel->takeKey(keyCode, reachesMail);
}

void AppDelegate::engineCopyMessageLink(MailEngine&,
                                        std::function<void(std::optional<MessageLinkCopy>)> completion) {
    messageLinks()->copyLinks(std::move(completion));
}

// The prefix is announced even when no legend shows.
void AppDelegate::enginePrefixDidChange(MailEngine& engine, const std::optional<PrefixReport>& report) {
    if (report) {
        made_.voiceOver->announcePrefix(report->key);
    }
    // No report means the prefix is over. Turning the legend off in the settings takes the same
    // way out, so one already on screen goes at the next change.
    if (!report || !made_.settings->current().showsPrefixHUD) {
        endPrefixLegend();
        return;
    }
    const LayoutFallback* layout = &engine.keyboardLayout();
    std::vector<PrefixLegendItem> items = PrefixLegend::items(report->key, engine.effectiveKeymap(), layout);
    // Ending the legend, rather than just returning, keeps the previous prefix's items from
    // staying on screen.
    if (items.empty()) {
        endPrefixLegend();
        return;
    }
    feedback()->showHUD(report->key, PrefixLegend::lead(report->key, layout), std::move(items),
                        report->timeout.inSeconds(), report->mailWindowFrame);
}

// No legend shows before the feedback centre is made, so there is nothing to end then.
void AppDelegate::endPrefixLegend() {
    if (made_.feedback) {
        made_.feedback->endHUD();
    }
}

void AppDelegate::engineSelectModeRingDidChange(MailEngine&, const std::optional<platform::AXRect>& frame) {
    made_.selectModeRing->show(frame);
}

// Activating first brings the alert in front of Mail.
void AppDelegate::engineConfirm(MailEngine&, const UnsubscribeBlock::Confirmation& confirmation,
                                std::function<void(bool)> completion) {
    ports_.activation.activateSelf();
    // The alert's answer is returned directly, so completion runs once, before this method
    // returns.
    completion(makers_.alerts->runWarning({confirmation.title, confirmation.message, confirmation.confirm}));
}

} // namespace kestrova
