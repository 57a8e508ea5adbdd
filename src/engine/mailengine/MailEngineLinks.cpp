/*
 * Carries out Copy Message Link by handing the copy to the engine's delegate and completing the
 * Command's ticket with what comes back. The delegate gets a callback that hops to the run's main
 * queue before it uses the engine. With no delegate the same callback is called at once with no
 * copy, so the ticket still completes.
 */
#include "core/links/MessageLinkCopy.hpp"
#include "engine/mailengine/CommandEnding.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"
#include "platform/clock/Clock.hpp"

namespace kestrova {

namespace {

/// What Copy Message Link ends with: the delegate's copy, or nothing when it was called off.
CommandCompletion linkCompletion(double time, const CommandRun& run,
                                 const std::optional<MessageLinkCopy>& copy) {
    if (!copy) {
        return CommandEnding::unreported();
    }
    ActionResult result;
    if (const std::optional<int> count = copy->copiedCount()) {
        result = ActionResult::succeeds(CommandSuccess::copiedLinks(*count));
    } else {
        result = {.failure = copy->failure()};
    }
    return {.succeeded = result.succeeded,
            .outcome = CommandEnding::outcome(time, run, result, std::nullopt),
            .settle = CommandCompletion::Settle::clear()};
}

} // namespace

void MailEngine::copyMessageLink(const std::weak_ptr<MailEngine>& weak, const CommandRun& run) {
    const std::shared_ptr<MailEngine> engine = weak.lock();
    if (!engine || run.isCancelled()) {
        return;
    }
    // Holds the engine weakly, so a pending copy does not keep it alive. Engine and cancellation
    // are both checked again on the main queue, since either may have changed since the check
    // above.
    auto finish = [weak, run](std::optional<MessageLinkCopy> copy) {
        CommandEnding::onMain(*run.mainQueue, [weak, run, copy = std::move(copy)] {
            const std::shared_ptr<MailEngine> engine = weak.lock();
            if (engine && !run.isCancelled()) {
                engine->complete(run.ticket, linkCompletion(engine->ports_.clock.wallDate(), run, copy));
            }
        });
    };
    if (const std::shared_ptr<MailEngineDelegate> delegate = engine->delegate()) {
        delegate->engineCopyMessageLink(*engine, std::move(finish));
        return;
    }
    finish(std::nullopt);
}

} // namespace kestrova
