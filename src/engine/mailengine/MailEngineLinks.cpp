#include "engine/mailengine/MailEngine.hpp"

namespace kestrova {

namespace {

/// Runs `work` on the main thread: at once when called there, else on the main queue's next turn.
void onMain(platform::MainQueue& main, std::function<void()> work) {
    if (main.isMainThread()) {
        work();
    } else {
        main.async(std::move(work));
    }
}

CommandOutcome outcomeOf(MailEngine& engine, const MailEngine::CommandRun& run, const ActionResult& result,
                         std::optional<platform::AXRect> frame) {
    return {engine.ports().clock.wallDate(),
            run.key,
            run.command,
            run.context,
            result.succeeded,
            result.failure,
            std::move(frame),
            result.success,
            ToastFacts{}};
}

/// Ends a Command the user or the application called off: no toast, no log line.
CommandCompletion unreported() {
    return {false, std::nullopt, std::nullopt, CommandCompletion::Settle::clear()};
}

} // namespace

void MailEngine::copyMessageLink(const std::weak_ptr<MailEngine>& weak, const CommandRun& run) {
    const std::shared_ptr<MailEngine> engine = weak.lock();
    if (!engine || run.isCancelled()) {
        return;
    }
    auto finish = [weak, run](std::optional<MessageLinkCopy> copy) {
        onMain(*run.mainQueue, [weak, run, copy = std::move(copy)] {
            const std::shared_ptr<MailEngine> engine = weak.lock();
            if (engine && !run.isCancelled()) {
                engine->complete(run.ticket, linkCompletion(*engine, run, copy));
            }
        });
    };
    if (const std::shared_ptr<MailEngineDelegate> delegate = engine->delegate()) {
        delegate->engineCopyMessageLink(*engine, std::move(finish));
        return;
    }
    finish(std::nullopt);
}

CommandCompletion MailEngine::linkCompletion(MailEngine& engine, const CommandRun& run,
                                             const std::optional<MessageLinkCopy>& copy) {
    if (!copy) {
        return unreported();
    }
    ActionResult result;
    if (const std::optional<int> count = copy->copiedCount()) {
        result = {true, std::nullopt, CommandSuccess::copiedLinks(*count), std::nullopt};
    } else {
        result = {false, copy->failure(), CommandSuccess::done(), std::nullopt};
    }
    return {result.succeeded, outcomeOf(engine, run, result, std::nullopt), std::nullopt,
            CommandCompletion::Settle::clear()};
}

void MailEngine::setUnsubscribeBlockWork(UnsubscribeBlockWorkMaker makeWork) {
    workers_.unsubscribeBlock = [makeWork = std::move(makeWork)](const std::weak_ptr<MailEngine>& engine,
                                                                 const CommandRun& run) {
        carryOutUnsubscribeBlock(makeWork(), engine, run);
    };
}

void MailEngine::carryOutUnsubscribeBlock(std::shared_ptr<UnsubscribeBlockWork> work,
                                          const std::weak_ptr<MailEngine>& weak, const CommandRun& run) {
    if (run.isCancelled()) {
        return;
    }
    // Read before any script runs: Mail's alerts come and go, and the toast belongs over the
    // window the Command started from.
    const std::optional<platform::AXRect> frame = run.actions->focusedWindowAXFrame(run.pid);
    auto answer = work->read();
    run.mainQueue->async([weak, run, work, frame, answer = std::move(answer)] {
        const std::shared_ptr<MailEngine> engine = weak.lock();
        if (engine && !run.isCancelled()) {
            engine->unsubscribeBlockRead(run, work, frame, answer);
        }
    });
}

void MailEngine::unsubscribeBlockRead(
    const CommandRun& run, const std::shared_ptr<UnsubscribeBlockWork>& work,
    const std::optional<platform::AXRect>& frame,
    const std::variant<UnsubscribeBlockWork::Reading, UnsubscribeBlockWork::ActionResultBox>& answer) {
    if (const auto* failed = std::get_if<UnsubscribeBlockWork::ActionResultBox>(&answer)) {
        finishUnsubscribeBlock(run, frame, failed->result);
        return;
    }
    const UnsubscribeBlock::Plan& plan = std::get<UnsubscribeBlockWork::Reading>(answer).plan;
    if (const auto* fail = plan.as<UnsubscribeBlock::Plan::Fail>()) {
        const CommandFailure failure{fail->reason, std::nullopt, false, fail->toast};
        finishUnsubscribeBlock(run, frame, {false, failure, CommandSuccess::done(), std::nullopt});
        return;
    }
    if (const auto* go = plan.as<UnsubscribeBlock::Plan::Go>()) {
        performUnsubscribeBlock(run, work, frame, go->groups);
        return;
    }
    const auto& ask = std::get<UnsubscribeBlock::Plan::Ask>(plan.value);
    const std::shared_ptr<MailEngineDelegate> delegate = this->delegate();
    if (!delegate) {
        complete(run.ticket, CommandCompletion::quiet());
        return;
    }
    auto answered = [weak = weak_from_this(), run, work, frame, groups = ask.groups](bool confirmed) {
        onMain(*run.mainQueue, [weak, run, work, frame, groups, confirmed] {
            const std::shared_ptr<MailEngine> engine = weak.lock();
            if (!engine || run.isCancelled()) {
                return;
            }
            if (!confirmed) {
                engine->complete(run.ticket, unreported());
                return;
            }
            // The question took the focus from Mail; its steps need Mail in front again.
            engine->ports().workspace.activate(run.pid);
            engine->performUnsubscribeBlock(run, work, frame, groups);
        });
    };
    delegate->engineConfirm(*this, ask.confirmation, std::move(answered));
}

void MailEngine::performUnsubscribeBlock(const CommandRun& run,
                                         const std::shared_ptr<UnsubscribeBlockWork>& work,
                                         const std::optional<platform::AXRect>& frame,
                                         const std::vector<UnsubscribeBlock::SenderGroup>& groups) {
    actionQueue_->async([weak = weak_from_this(), run, work, frame, groups] {
        if (run.isCancelled()) {
            return;
        }
        const ActionResult result =
            work->perform(groups, run.pid, *run.actions, [run] { return run.isCancelled(); });
        run.mainQueue->async([weak, run, frame, result] {
            const std::shared_ptr<MailEngine> engine = weak.lock();
            if (engine && !run.isCancelled()) {
                engine->finishUnsubscribeBlock(run, frame, result);
            }
        });
    });
}

void MailEngine::finishUnsubscribeBlock(const CommandRun& run, const std::optional<platform::AXRect>& frame,
                                        const ActionResult& result) {
    const CommandOutcome outcome = outcomeOf(*this, run, result, screenFrame(frame));
    complete(run.ticket, {result.succeeded, outcome, std::nullopt, CommandCompletion::Settle::clear()});
}

} // namespace kestrova
