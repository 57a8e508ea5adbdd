/*
 * Inserts a picked snippet into a compose window and completes its ticket with the result.
 * prepareSnippet() must fill in the date text and the picker services first, since
 * carryOutSnippet() uses both without the engine at hand. The insertion checks that the window
 * still shows the same message, plans the text from what the window holds, then writes body,
 * subject and caret in that order.
 */
#include "core/snippets/SnippetExpansion.hpp"
#include "engine/mail/SnippetComposeWindow.hpp"
#include "engine/mailengine/CommandEnding.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/PickerServices.hpp"
#include "engine/mailengine/PickerSessions.hpp"
#include "platform/clock/Clock.hpp"

#include <memory>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <utility>

namespace kestrova {

namespace {

ActionResult failedWith(FailureReason reason, std::optional<FailureToast> toast = std::nullopt) {
    return {.failure = CommandFailure{.reason = reason, .toast = std::move(toast)}};
}

/// Types the snippet into the compose window it was picked for, step by step; a step that fails
/// ends the insertion. A ticket cancelled between steps gives `cancelled`, which completion drops.
ActionResult insertSnippet(const CommandRun& run) {
    const SnippetPick& pick = *run.snippetPick;
    if (!run.services->composeWindow) {
        return failedWith(FailureReason::handledByApp);
    }
    const std::unique_ptr<SnippetComposeWindow> window =
        run.services->composeWindow(run.pid, pick.window->window);
    if (run.isCancelled()) {
        return failedWith(FailureReason::cancelled);
    }
    if (!window->isStillTheMessage()) {
        return failedWith(FailureReason::composeWindowChanged, FailureToast::snippetMessageChanged());
    }
    const ComposeFill fill = window->readFill();
    const Substitutions substitutions = window->substitutions();
    const InsertPlan plan = SnippetExpansion::plan(pick.snippet, fill, run.today, substitutions);
    // The last look at cancellation: from here on the insertion changes the window and stops only
    // when a step fails, so a late cancel does not leave half of it behind.
    if (run.isCancelled()) {
        return failedWith(FailureReason::cancelled);
    }
    if (!window->focusBody()) {
        return failedWith(FailureReason::messageBodyNotFound);
    }
    const std::optional<std::size_t> index = window->insert(plan.text);
    // Returns before the subject is touched, so a failed insertion does not leave a subject
    // without its text.
    if (!index) {
        return failedWith(FailureReason::textNotInserted);
    }
    // A subject the user already wrote stays as it is.
    const bool subjectWritten =
        !plan.subject || !window->subjectIsEmpty() || window->writeSubject(*plan.subject);
    // `plan.caret` counts from the start of the inserted text: text inserted at 12 with a caret of
    // 5 puts the caret at 17.
    window->placeCaret(*index + plan.caret);
    // The body is already in place, so a subject that could not be written still counts as
    // success, with a notice.
    if (!subjectWritten) {
        return ActionResult::succeeds(CommandSuccess::insertedWithoutSubject());
    }
    return ActionResult::ok();
}

} // namespace

void MailEngine::prepareSnippet(CommandRun& commandRun) const {
    // ICU hands over ownership of the time zone it creates, hence the `unique_ptr`.
    const std::unique_ptr<icu::TimeZone> timeZone(icu::TimeZone::createDefault());
    commandRun.today =
        SnippetExpansion::dateText(ports_.clock.wallDate(), icu::Locale::getDefault(), *timeZone);
    commandRun.services = pickerSessions_->services();
}

void MailEngine::carryOutSnippet(const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
    if (run.isCancelled()) {
        return;
    }
    const ActionResult result = insertSnippet(run);
    finishOnMain(engine, run, [run, result](MailEngine& engine) {
        const CommandOutcome outcome =
            CommandEnding::outcome(engine.ports_.clock.wallDate(), run, result, run.snippetPick->frame);
        return CommandCompletion{
            .succeeded = result.succeeded, .outcome = outcome, .settle = CommandCompletion::Settle::clear()};
    });
}

} // namespace kestrova
