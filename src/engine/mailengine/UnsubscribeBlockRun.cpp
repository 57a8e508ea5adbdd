/*
 * Carries one unsubscribe-and-block Command from reading Mail to its reported result. The worker
 * reads and plans, `read` acts on the plan on the main queue, `perform` does the steps on the
 * actions queue, and `finish` reports the outcome. A plan may fail, go ahead at once or ask the
 * user first. Each hop back to the main queue checks that the owner lives and the run is not
 * cancelled; otherwise the run stops there without completing its ticket.
 */
#include "engine/mailengine/UnsubscribeBlockRun.hpp"

#include "engine/mailengine/CommandEnding.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/SerialQueue.hpp"
#include "platform/workspace/Workspace.hpp"

#include <utility>

namespace kestrova {

UnsubscribeBlockRun::UnsubscribeBlockRun(Context context) : context_(std::move(context)) {}

Workers::Worker UnsubscribeBlockRun::worker(UnsubscribeBlockWorkMaker makeWork) {
    // Off the main queue only the run's own values are touched; `this` waits for the main queue.
    return [this, owner = context_.owner, makeWork = std::move(makeWork)](const std::weak_ptr<MailEngine>&,
                                                                          const CommandRun& run) {
        if (run.isCancelled()) {
            return;
        }
        // The same object reads now and performs later, so it is shared and passed along through
        // every step.
        const std::shared_ptr<UnsubscribeBlockWork> work = makeWork();
        // Read before any script runs: Mail's alerts come and go, and the toast belongs over the
        // window the Command started from.
        const std::optional<platform::AXRect> frame = run.actions->focusedWindowAXFrame(run.pid);
        auto answer = work->read();
        run.mainQueue->async([this, owner, run, work, frame, answer = std::move(answer)] {
            const std::shared_ptr<const void> alive = owner.lock();
            if (alive && !run.isCancelled()) {
                read(run, work, frame, answer);
            }
        });
    };
}

void UnsubscribeBlockRun::read(const CommandRun& run, const std::shared_ptr<UnsubscribeBlockWork>& work,
                               const std::optional<platform::AXRect>& frame, const Answer& answer) {
    // A failed reading and a plan that fails both end in `finish`, so they are reported like a
    // result of the steps themselves.
    if (const auto* failed = std::get_if<ActionFailure>(&answer)) {
        finish(run, frame, failed->result);
        return;
    }
    const UnsubscribeBlock::Plan& plan = std::get<UnsubscribeBlockWork::Reading>(answer).plan;
    if (const auto* fail = plan.as<UnsubscribeBlock::Plan::Fail>()) {
        finish(run, frame, {.failure = CommandFailure{.reason = fail->reason, .toast = fail->toast}});
        return;
    }
    if (const auto* go = plan.as<UnsubscribeBlock::Plan::Go>()) {
        perform(run, work, frame, go->groups);
        return;
    }
    // Fail and Go have returned by now, which leaves Ask.
    const auto& ask = std::get<UnsubscribeBlock::Plan::Ask>(plan.value);
    // The groups are copied because `answer` is gone by the time the user replies.
    auto answered = [this, owner = context_.owner, run, work, frame, groups = ask.groups](bool confirmed) {
        CommandEnding::onMain(*run.mainQueue, [this, owner, run, work, frame, groups, confirmed] {
            const std::shared_ptr<const void> alive = owner.lock();
            // Checked again, as the Command may have been cancelled while the question was open.
            if (!alive || run.isCancelled()) {
                return;
            }
            // A no still completes the ticket, but unreported and without a step performed.
            if (!confirmed) {
                context_.complete(run.ticket, CommandEnding::unreported());
                return;
            }
            // The question took the focus from Mail; its steps need Mail in front again.
            context_.workspace.activate(run.pid);
            perform(run, work, frame, groups);
        });
    };
    // When `confirm` returns false, the ticket is completed quietly here rather than in
    // `answered`.
    if (!context_.confirm(ask.confirmation, std::move(answered))) {
        context_.complete(run.ticket, CommandCompletion::quiet());
    }
}

void UnsubscribeBlockRun::perform(const CommandRun& run, const std::shared_ptr<UnsubscribeBlockWork>& work,
                                  const std::optional<platform::AXRect>& frame,
                                  const std::vector<UnsubscribeBlock::SenderGroup>& groups) {
    context_.actionQueue->async([this, owner = context_.owner, run, work, frame, groups] {
        if (run.isCancelled()) {
            return;
        }
        // The work gets a way to ask about cancellation while it runs, since the check above
        // covers only the time before it starts.
        const ActionResult result =
            work->perform(groups, run.pid, *run.actions, [run] { return run.isCancelled(); });
        run.mainQueue->async([this, owner, run, frame, result] {
            const std::shared_ptr<const void> alive = owner.lock();
            // A run cancelled during its steps has its result dropped, though steps already done
            // in Mail remain.
            if (alive && !run.isCancelled()) {
                finish(run, frame, result);
            }
        });
    });
}

void UnsubscribeBlockRun::finish(const CommandRun& run, const std::optional<platform::AXRect>& frame,
                                 const ActionResult& result) {
    // The frame was read in application coordinates before the steps ran; it is converted to
    // screen coordinates only now, on the main queue.
    const CommandOutcome outcome =
        CommandEnding::outcome(context_.clock.wallDate(), run, result, context_.screenFrame(frame));
    context_.complete(run.ticket,
                      {result.succeeded, outcome, std::nullopt, CommandCompletion::Settle::clear()});
}

} // namespace kestrova
