#include "core/commands/CommandSpec.hpp"
#include "core/mail/SubjectPrefixes.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/actions/MailActions.hpp"
#include "engine/actions/ReplyWorkflows.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/ListWatch.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/SerialQueue.hpp"

namespace kestrova {

namespace {

/// How long after a reply its new window may still be tied to the original, and how often the
/// focused window is looked at meanwhile.
constexpr double tieWatchSpan = 5.0;
constexpr double tiePollInterval = 0.1;

} // namespace

void MailEngine::carryOut(const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
    if (run.isCancelled()) {
        return;
    }
    MailActions& actions = *run.actions;
    const CommandSpec& commandSpec = spec(run.command);
    const std::optional<platform::AXElement> windowBefore =
        movesFocus(run.command) ? actions.focus().focusedWindow(run.pid, MailActions::readTimeout)
                                : std::nullopt;
    const std::optional<TiedOriginal> original =
        commandSpec.answersSelection() ? actions.workflows().selectedOriginal(run.pid) : std::nullopt;
    // The frame is read once: before the action when a success shows a toast over Mail's window,
    // else after it, for a failure's toast.
    const bool frameFirst = run.command == Command::showHelp ||
                            (showsToast(run.command) && run.command != Command::sendAndArchive);
    std::optional<platform::AXRect> frame = frameFirst ? actions.focusedWindowAXFrame(run.pid) : std::nullopt;
    std::optional<ListWatch::Before> before;
    if (run.plan) {
        before = run.listWatch->before(run.pid,
                                       spec(run.plan->command).appliesAfterArchive(run.plan->effectSettings));
    }
    if (run.isCancelled()) {
        return;
    }
    const auto isCancelled = [run] { return run.isCancelled(); };
    const ActionResult result = actions.perform(run.command, run.context, run.pid, run.settings,
                                                run.ticket.quickFile, run.undoPresses, isCancelled);
    ToastFacts facts;
    if (result.succeeded && run.plan && !run.isCancelled()) {
        facts = run.plan->after(before, run.pid, *run.listWatch, actions, isCancelled);
    }
    if (!frameFirst && (!result.succeeded || run.command == Command::sendAndArchive)) {
        frame = actions.focusedWindowAXFrame(run.pid);
    }
    if (original && windowBefore && result.succeeded) {
        if (const std::shared_ptr<MailEngine> alive = engine.lock()) {
            alive->watchTie(*original, *windowBefore, run.pid,
                            alive->ports_.clock.now().secondsSince2001 + tieWatchSpan);
        }
    }
    finishOnMain(engine, run, [run, result, facts, frame, windowBefore](MailEngine& alive) {
        if (run.command == Command::quickFile) {
            alive.quickFileUndoSteps_ = result.undoSteps;
        }
        const CommandCompletion::Settle settle =
            result.succeeded && movesFocus(run.command) && windowBefore
                ? CommandCompletion::Settle::watch(*windowBefore, run.pid)
                : CommandCompletion::Settle::clear();
        const CommandOutcome outcome{alive.ports_.clock.wallDate(),
                                     run.key,
                                     run.command,
                                     run.context,
                                     result.succeeded,
                                     result.failure,
                                     alive.screenFrame(frame),
                                     result.success,
                                     facts};
        return CommandCompletion{result.succeeded, outcome, std::nullopt, settle};
    });
}

void MailEngine::watchTie(const TiedOriginal& original, const platform::AXElement& from, std::int32_t pid,
                          double until) {
    actionQueue_->async([engine = weak_from_this(), original, from, pid, until] {
        pollTie(engine, original, from, pid, until);
    });
}

void MailEngine::pollTie(const std::weak_ptr<MailEngine>& engine, const TiedOriginal& original,
                         const platform::AXElement& from, std::int32_t pid, double until) {
    const std::shared_ptr<MailEngine> alive = engine.lock();
    if (!alive || !(alive->ports_.clock.now().secondsSince2001 < until)) {
        return;
    }
    const auto again = [&alive, engine, original, from, pid, until] {
        alive->actionQueue_->asyncAfter(tiePollInterval, [engine, original, from, pid, until] {
            pollTie(engine, original, from, pid, until);
        });
    };
    const std::optional<platform::AXElement> window =
        alive->focus_->focusedWindow(pid, MailActions::readTimeout);
    if (!window || *window == from) {
        again();
        return;
    }
    platform::Accessibility& ax = alive->ports_.ax;
    ax.setMessagingTimeout(*window, MailActions::readTimeout);
    std::optional<std::string> title;
    try {
        const std::optional<platform::AXValue> value = AX::attribute(ax, *window, "AXTitle");
        if (const std::string* text = value ? value->as<std::string>() : nullptr) {
            title = *text;
        }
    } catch (const AXFailure&) {
        // An unreadable title counts as none yet.
    }
    const std::optional<MailStrings> strings = MailAdapterState::shared().cachedStrings(pid);
    const std::optional<SubjectPrefixes> prefixes =
        strings ? SubjectPrefixes::fromMailStrings(*strings) : std::nullopt;
    if (alive->replyWorkflows_->windowAnswers(title, original.facts,
                                              prefixes.value_or(SubjectPrefixes::fallback()))) {
        alive->ties_->record(original, *window);
        return;
    }
    if (!title || title->empty()) {
        again();
    }
}

} // namespace kestrova
