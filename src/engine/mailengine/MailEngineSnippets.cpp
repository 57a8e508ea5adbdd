#include "core/snippets/SnippetExpansion.hpp"
#include "engine/mailengine/MailEngine.hpp"

#include <memory>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <utility>

namespace kestrova {

namespace {

constexpr float windowReadTimeout = 0.5f;

ActionResult failedWith(FailureReason reason, std::optional<FailureToast> toast = std::nullopt) {
    return {false, CommandFailure{reason, std::nullopt, false, std::move(toast)}, CommandSuccess::done(),
            std::nullopt};
}

/// Types the snippet into the compose window it was picked for, step by step; a step that fails
/// ends the insertion. A ticket cancelled between steps gives `cancelled`, which completion drops.
ActionResult insertSnippet(const MailEngine::CommandRun& run) {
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
    if (run.isCancelled()) {
        return failedWith(FailureReason::cancelled);
    }
    if (!window->focusBody()) {
        return failedWith(FailureReason::messageBodyNotFound);
    }
    const std::optional<std::size_t> index = window->insert(plan.text);
    if (!index) {
        return failedWith(FailureReason::textNotInserted);
    }
    // A subject the user already wrote stays as it is.
    const bool subjectWritten =
        !plan.subject || !window->subjectIsEmpty() || window->writeSubject(*plan.subject);
    window->placeCaret(*index + plan.caret);
    if (!subjectWritten) {
        return {true, std::nullopt, CommandSuccess::insertedWithoutSubject(), std::nullopt};
    }
    return ActionResult::ok();
}

} // namespace

void MailEngine::presentSnippetPicker(std::int32_t pid) {
    const std::string key = effectiveKeymap_->chord(ChordAction::snippetPicker).label();
    mainQueue_->async([weak = weak_from_this(), pid, key, epoch = resetEpoch_] {
        if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
            engine->openSnippetPicker(pid, key, epoch);
        }
    });
}

void MailEngine::openSnippetPicker(std::int32_t pid, const std::string& key, std::int64_t epoch) {
    if (snippetSession_ || !mayOpenPicker(epoch)) {
        return;
    }
    const std::int64_t id = ++snippetCount_;
    // Read behind any Mail work still queued, so it is the window the user sees when the picker opens.
    auto box = std::make_shared<WindowBox>();
    actionQueue_->async(
        [focus = focus_, box, pid] { box->window = focus->focusedWindow(pid, windowReadTimeout); });
    const std::optional<platform::AXRect> frame = screenFrame(frontWindowFrame(pid));
    snippetSession_ = SnippetSession{id, pid, frame, key, epoch, box};
    pickers_->present(
        PickerKind::snippets(), pid, frame,
        onMainThread([id](MailEngine& engine, std::optional<Pick> pick) { engine.snippetPicked(pick, id); }));
    if (snippetSession_ && snippetSession_->id == id) {
        pickers_->offer(PickerContent::snippets());
    }
}

void MailEngine::snippetPicked(const std::optional<Pick>& pick, std::int64_t id) {
    if (!snippetSession_ || snippetSession_->id != id) {
        return;
    }
    const SnippetSession session = std::move(*snippetSession_);
    snippetSession_.reset();
    const auto* chosen = pick ? pick->as<Pick::ChosenSnippet>() : nullptr;
    if (!chosen || !settings_.isEnabled || session.resetEpoch != resetEpoch_) {
        return;
    }
    const CommandContext context = CommandContext::composeWindow;
    const std::optional<CommandTicket> ticket = gate_.begin(Command::insertSnippet, context, session.key);
    if (!ticket) {
        return;
    }
    run(Command::insertSnippet, context, session.key, session.pid, *ticket, std::nullopt,
        SnippetPick{chosen->snippet, session.window, session.frame});
}

void MailEngine::prepareSnippet(CommandRun& commandRun) const {
    const std::unique_ptr<icu::TimeZone> timeZone(icu::TimeZone::createDefault());
    commandRun.today =
        SnippetExpansion::dateText(ports_.clock.wallDate(), icu::Locale::getDefault(), *timeZone);
    commandRun.services = pickerServices_;
}

void MailEngine::carryOutSnippet(const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
    if (run.isCancelled()) {
        return;
    }
    const ActionResult result = insertSnippet(run);
    finishOnMain(engine, run, [run, result](MailEngine& engine) {
        const CommandOutcome outcome{engine.ports().clock.wallDate(),
                                     run.key,
                                     run.command,
                                     run.context,
                                     result.succeeded,
                                     result.failure,
                                     run.snippetPick->frame,
                                     result.success,
                                     ToastFacts{}};
        return CommandCompletion{result.succeeded, outcome, std::nullopt, CommandCompletion::Settle::clear()};
    });
}

} // namespace kestrova
