/*
 * Performs one Command on Mail and hands what came of it to the main queue. State that the action
 * may change, such as the focused window and the selected original, is read before it; the toast's
 * facts are gathered after it. The engine's own members are touched only in the closure given to
 * `finishOnMain`, which builds the CommandCompletion that `complete` takes.
 */
#include "core/commands/CommandSpec.hpp"
#include "engine/actions/MailActions.hpp"
#include "engine/actions/ReplyWorkflows.hpp"
#include "engine/mail/ListWatch.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/TieWatch.hpp"
#include "platform/clock/Clock.hpp"

namespace kestrova {

void MailEngine::carryOut(const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
    if (run.isCancelled()) {
        return;
    }
    MailActions& actions = *run.actions;
    const CommandSpec& commandSpec = spec(run.command);
    // Read only for a Command that moves the focus: it is the window the settle watch later
    // compares the focused one with.
    const std::optional<platform::AXElement> windowBefore =
        movesFocus(run.command) ? actions.navigation().focusedWindow(run.pid) : std::nullopt;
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
    // The reads above take time, so a Command cancelled during them must still not reach
    // `perform`.
    if (run.isCancelled()) {
        return;
    }
    const auto isCancelled = [run] { return run.isCancelled(); };
    const ActionResult result = actions.perform(run.command, run.context, run.pid, run.settings,
                                                run.ticket.quickFile, run.undoPresses, isCancelled);
    ToastFacts facts;
    if (result.succeeded && run.plan && !run.isCancelled()) {
        facts = run.plan->after(before, run.pid, *run.listWatch, actions.navigation(), isCancelled);
    }
    // `sendAndArchive` gets its frame here whether it succeeds or fails; another Command outside
    // `frameFirst` gets one only when it fails.
    if (!frameFirst && (!result.succeeded || run.command == Command::sendAndArchive)) {
        frame = actions.focusedWindowAXFrame(run.pid);
    }
    // Needs both reads made before the action: without the original or the earlier window there is
    // nothing to tie.
    if (original && windowBefore && result.succeeded && run.tieWatch) {
        run.tieWatch->start(*original, *windowBefore, run.pid);
    }
    finishOnMain(engine, run, [run, result, facts, frame, windowBefore](MailEngine& alive) {
        // Without a window to compare with, a change of focus could not be told, so the settling
        // is cleared, as it is for a failed action.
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
        return CommandCompletion{.succeeded = result.succeeded,
                                 .outcome = outcome,
                                 .settle = settle,
                                 .quickFileUndoSteps = result.undoSteps};
    });
}

} // namespace kestrova
