#include "app/delegate/AppDelegate.hpp"
#include "core/feedback/PrefixLegend.hpp"
#include "core/keymap/HelpSheet.hpp"
#include "core/keymap/MailShortcuts.hpp"

namespace kestrova {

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
    log_->append(CommandLogEntry::commandLine(outcome.command, outcome.context, outcome.time, outcome.failure,
                                              outcome.success));
    showToast(outcome);
    noteMissingMailbox(outcome);
    if (outcome.succeeded) {
        reactToSuccess(engine, outcome);
    }
    if (onboarding_) {
        onboarding_->heard(outcome);
    }
}

void AppDelegate::showToast(const CommandOutcome& outcome) {
    std::optional<Toast> shown = toast(outcome, settings_->current().inboxZeroMode, factory_.snoozeClock());
    if (shown) {
        feedback()->show(std::move(*shown), outcome.mailWindowFrame);
    }
}

void AppDelegate::noteMissingMailbox(const CommandOutcome& outcome) {
    if (!settingsWindow_ || !outcome.failure || !outcome.failure->toast) {
        return;
    }
    if (const auto* missing = outcome.failure->toast->as<FailureToast::QuickFileMailboxMissing>()) {
        settingsWindow_->model().noteMissingMailbox(missing->report.mailbox);
    }
}

void AppDelegate::reactToSuccess(MailEngine& engine, const CommandOutcome& outcome) {
    if (outcome.command == Command::showHelp) {
        toggleHelp(engine, outcome);
    } else if (outcome.command == Command::insertSnippet) {
        if (const std::optional<std::string> snippet = pickers_->lastPickedSnippet()) {
            snippets_->noteInserted(*snippet);
        }
    }
}

// With the None keymap the engine hands over Mail's own shortcut sections.
void AppDelegate::toggleHelp(MailEngine& engine, const CommandOutcome& outcome) {
    const LayoutFallback* layout = &engine.keyboardLayout();
    if (const auto* mail = outcome.success.as<CommandSuccess::MailShortcuts>()) {
        helpPanel_->toggle(std::string(MailShortcuts::title),
                           MailShortcuts::sheet(mail->sections, engine.effectiveKeymap(), layout),
                           outcome.mailWindowFrame);
    } else {
        helpPanel_->toggle(std::string(HelpPanel::title),
                           HelpSheet::sections(layout, engine.effectiveKeymap()), outcome.mailWindowFrame);
    }
}

void AppDelegate::engineDidDeactivate(MailEngine&) {
    helpPanel_->close();
    endPrefixLegend();
}

bool AppDelegate::engineIsHelpVisible(MailEngine&) {
    return helpPanel_->isVisible();
}

void AppDelegate::engineShouldDismissHelp(MailEngine&) {
    helpPanel_->close();
}

void AppDelegate::engineCopyMessageLink(MailEngine&,
                                        std::function<void(std::optional<MessageLinkCopy>)> completion) {
    messageLinks()->copyLinks(std::move(completion));
}

// The prefix is announced even when no legend shows.
void AppDelegate::enginePrefixDidChange(MailEngine& engine, const std::optional<PrefixReport>& report) {
    if (report) {
        voiceOver_->announcePrefix(report->key);
    }
    if (!report || !settings_->current().showsPrefixHUD) {
        endPrefixLegend();
        return;
    }
    const LayoutFallback* layout = &engine.keyboardLayout();
    std::vector<PrefixLegendItem> items = PrefixLegend::items(report->key, engine.effectiveKeymap(), layout);
    if (items.empty()) {
        endPrefixLegend();
        return;
    }
    feedback()->showHUD(report->key, PrefixLegend::lead(report->key, layout), std::move(items),
                        report->timeout, report->mailWindowFrame);
}

// No legend shows before the feedback centre is made, so there is nothing to end then.
void AppDelegate::endPrefixLegend() {
    if (feedback_) {
        feedback_->endHUD();
    }
}

void AppDelegate::engineSelectModeRingDidChange(MailEngine&, const std::optional<platform::AXRect>& frame) {
    selectModeRing_->show(frame);
}

// Activating first brings the alert in front of Mail.
void AppDelegate::engineConfirm(MailEngine&, const UnsubscribeBlock::Confirmation& confirmation,
                                std::function<void(bool)> completion) {
    ports_.activation.activateSelf();
    completion(factory_.alerts->runWarning({confirmation.title, confirmation.message, confirmation.confirm}));
}

} // namespace kestrova
