/*
 * Performs one Select Mode step in Mail and completes its ticket with the new Select Mode state.
 * The step and the reading of the window frame happen on the calling thread; the outcome is built
 * in the completion given to finishOnMain(), which has the engine for the clock and the screen
 * conversion. The ticket must carry a step, as it is dereferenced unchecked.
 */
#include "engine/actions/MailActions.hpp"
#include "engine/mailengine/CommandEnding.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/SelectModeActions.hpp"
#include "platform/clock/Clock.hpp"

namespace kestrova {

namespace {

SelectModeStepResult performStep(SelectModeActions& selectActions, const SelectModeStep& step,
                                 const std::optional<SelectMode>& mode, CommandContext context,
                                 std::int32_t pid) {
    // Handled before the test for `mode`, because starting is the one step that works without a
    // state.
    if (step.isStart()) {
        return selectActions.start(context, pid);
    }
    if (!mode) {
        return {SelectModeUpdate::off(), ActionResult::fails(FailureReason::selectModeEnded)};
    }
    // Holds a value just for steps that move the ring, so a toggle or an open falls through to the
    // tests below.
    if (const std::optional<int> by = step.ringStep()) {
        return selectActions.moveRing(*mode, *by, pid);
    }
    if (std::holds_alternative<SelectModeStep::Toggle>(step.value)) {
        return selectActions.toggle(*mode, pid);
    }
    return selectActions.open(*mode, pid);
}

} // namespace

void MailEngine::carryOutSelectStep(SelectModeActions& selectActions, const std::weak_ptr<MailEngine>& engine,
                                    const CommandRun& run) {
    if (run.isCancelled()) {
        return;
    }
    const SelectModeStepResult step =
        performStep(selectActions, *run.ticket.selectModeStep, run.selectModeState, run.context, run.pid);
    // The frame places a failure's toast; a success shows none that needs it.
    const std::optional<platform::AXRect> frame =
        step.result.succeeded ? std::nullopt : run.actions->focusedWindowAXFrame(run.pid);
    finishOnMain(engine, run, [run, step, frame](MailEngine& engine) {
        const ActionResult& result = step.result;
        const CommandOutcome outcome =
            CommandEnding::outcome(engine.ports_.clock.wallDate(), run, result, engine.screenFrame(frame));
        return CommandCompletion{.succeeded = result.succeeded,
                                 .outcome = outcome,
                                 .selectMode = step.update,
                                 .settle = CommandCompletion::Settle::keep()};
    });
}

} // namespace kestrova
