/*
 * Ends Commands on the main queue and starts the queued ones after them. `complete` closes a
 * ticket at the gate, starts or ends the settle watch, tells the delegate and then takes the next
 * Command, whose focus is read anew before it runs. Reads of Mail are made on the action queue and
 * their answers return to the main queue, where the engine's state lives. The ticket travels with
 * each piece of work, so that an answer arriving late can be told from a current one.
 */
#include "core/filing/QuickFileUndo.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/actions/MailActions.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/SerialQueue.hpp"

namespace kestrova {

namespace {

/// The messaging time-out of the settle watch's read and of the queued Command's focus owner.
constexpr Duration quickReadTimeout = Duration::seconds(0.05);
/// The time between two reads of the settle watch.
constexpr Duration settlePollInterval = Duration::seconds(0.1);
/// The focus snapshot of a queued Command: its messaging time-out and its budget.
constexpr Duration queuedFocusTimeout = Duration::seconds(0.25);
constexpr Duration queuedFocusBudget = Duration::seconds(0.5);

} // namespace

void MailEngine::complete(const CommandTicket& ticket, const CommandCompletion& result) {
    requireMainQueue("MailEngine::complete");
    // When the gate refuses the ticket, nothing below happens: the undo steps, the settle state,
    // the delegate and the queue stay as they are.
    const bool finished = result.selectMode ? gate_.finish(ticket, result.succeeded, *result.selectMode)
                                            : gate_.finish(ticket, result.succeeded);
    if (!finished) {
        return;
    }
    // A quick file replaces the steps outright, even with none. Another Command drops them unless
    // `keepsSteps` spares it, and a completion without an outcome leaves them alone.
    if (result.outcome && result.outcome->command == Command::quickFile) {
        quickFileUndoSteps_ = result.quickFileUndoSteps;
    } else if (result.outcome && !QuickFileUndo::keepsSteps(result.outcome->command)) {
        quickFileUndoSteps_.reset();
    }
    settle(ticket, result);
    if (result.outcome) {
        if (const std::shared_ptr<MailEngineDelegate> delegate = delegate_.lock()) {
            delegate->engineDidCarryOut(*this, *result.outcome);
        }
    }
    // Last, so that the delegate has heard this outcome before the next Command is taken from the
    // gate.
    startNext();
}

// Only a watch lets the observer outlive its Command, hence the early return. `Clear` forgets the
// window, any other value leaves `settleWindow_` as it is, and both then stop the observer.
void MailEngine::settle(const CommandTicket& ticket, const CommandCompletion& result) {
    using Settle = CommandCompletion::Settle;
    const Settle& settle = result.settle;
    if (std::holds_alternative<Settle::Clear>(settle.value)) {
        settleWindow_.reset();
    } else if (const auto* watch = std::get_if<Settle::Watch>(&settle.value)) {
        settleWindow_ = watch->window;
        // The first look has no delay and each later one follows `settlePollInterval` after the
        // last answer: with instant reads, at 0, 0.1 and 0.2 seconds, until the window changes or
        // the gate stops settling.
        watchSettle(ticket, watch->window, watch->pid, Duration());
        return;
    }
    endFocusedWindowWatch(ticket);
}

// Makes the observer on the action queue, then stores it on the main queue together with its
// ticket. At most one is stored, and the one before is stopped before it is replaced.
void MailEngine::watchFocusedWindow(const CommandTicket& during, std::int32_t pid) {
    if (focusedWindowWatch_) {
        endFocusedWindowWatch(focusedWindowWatch_->first);
    }
    // On the actions queue ahead of the Command's action, so that it hears every change the
    // action brings about.
    actionQueue_->async([weak = weak_from_this(), cancellation = gate_.cancellation(), &ax = ports_.ax,
                         main = mainQueue_, during, pid] {
        if (cancellation->isCancelled(during)) {
            return;
        }
        platform::AXAnswer<std::shared_ptr<platform::AXObserver>> made =
            ax.createObserver(pid, main, [weak, during](const platform::AXElement&, const std::string&) {
                if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                    engine->focusedWindowChanged(during);
                }
            });
        if (made.error != platform::AXErrorCode::success || !made.value) {
            return;
        }
        const platform::AXElement application = ax.createApplication(pid);
        ax.setMessagingTimeout(application, quickReadTimeout.inSecondsFloat());
        // Without it the settle watch's polls still see a window that stays.
        made.value->addNotification(application, "AXFocusedWindowChanged");
        main->async([weak, cancellation, during, observer = std::move(made.value)] {
            // An observer that arrives after the engine has gone or the ticket was cancelled is
            // stopped here, since it is never stored and nothing later could stop it.
            const std::shared_ptr<MailEngine> engine = weak.lock();
            if (!engine || cancellation->isCancelled(during)) {
                observer->stop();
                return;
            }
            // Checked again because another observer may have been stored while this one was being
            // made.
            if (engine->focusedWindowWatch_) {
                engine->endFocusedWindowWatch(engine->focusedWindowWatch_->first);
            }
            engine->focusedWindowWatch_.emplace(during, observer);
        });
    });
}

// The window is forgotten only while the gate settles after this very ticket, so a late notice
// from an older Command cannot wipe the window of a newer one. The observer is not stopped here;
// the next look of `watchSettle` does that once the gate no longer settles.
void MailEngine::focusedWindowChanged(const CommandTicket& during) {
    requireMainQueue("MailEngine::focusedWindowChanged");
    if (gate_.isSettling(during)) {
        settleWindow_.reset();
    }
    gate_.noteFocusedWindowChanged(during);
}

// The ticket must match the stored one: a late end for an older Command leaves a newer Command's
// observer running, and a second end does nothing.
void MailEngine::endFocusedWindowWatch(const CommandTicket& of) {
    if (focusedWindowWatch_ && focusedWindowWatch_->first == of) {
        focusedWindowWatch_->second->stop();
        focusedWindowWatch_.reset();
    }
}

// Makes one look and, while nothing has changed, schedules the next. The block on the action queue
// takes what it needs as captures and locks the engine only once back on the main queue.
void MailEngine::watchSettle(const CommandTicket& after, const platform::AXElement& window, std::int32_t pid,
                             Duration delay) {
    actionQueue_->asyncAfter(delay, [weak = weak_from_this(), cancellation = gate_.cancellation(),
                                     focus = focus_, main = mainQueue_, after, window, pid] {
        if (cancellation->isCancelled(after)) {
            return;
        }
        const std::optional<platform::AXElement> now = focus->focusedWindow(pid, quickReadTimeout);
        // A read without an answer counts as no change, so a slow Mail leads to another look and
        // not to an early end of the settling.
        const bool changed = now && !(*now == window);
        main->async([weak, after, window, pid, changed] {
            const std::shared_ptr<MailEngine> engine = weak.lock();
            if (!engine) {
                return;
            }
            // The settling may have ended while the read was under way; then the answer is dropped
            // and only the observer is left to stop.
            if (!engine->gate_.isSettling(after)) {
                engine->endFocusedWindowWatch(after);
                return;
            }
            if (changed) {
                engine->gate_.noteFocusedWindowChanged(after);
                engine->settleWindow_.reset();
                engine->endFocusedWindowWatch(after);
                return;
            }
            engine->watchSettle(after, window, pid, settlePollInterval);
        });
    });
}

void MailEngine::startNext() {
    // A queued Command without its keys ends quietly and the next one is tried in this loop, not
    // through `complete`, so a run of them never nests.
    for (;;) {
        const std::optional<QueuedCommand> queued = gate_.next();
        if (!queued) {
            // Keys are kept while a Command is still pending, as its end calls this method again
            // and may bring up the ticket they belong to.
            if (!gate_.hasPendingCommand()) {
                queuedKeys_.clear();
            }
            return;
        }
        // Taken out of the map, so the keys serve one run only. They were put there under the
        // ticket's id when the gate's verdict was to enqueue.
        auto entry = queuedKeys_.extract(queued->ticket.id);
        if (entry.empty()) {
            gate_.finish(queued->ticket, false);
            continue;
        }
        runQueued(*queued, entry.mapped());
        return;
    }
}

// Decides whether a queued Command may still run, in three steps: Mail's place in front is read on
// the main queue, the focus snapshot on the action queue, and the start again on the main queue.
void MailEngine::runQueued(const QueuedCommand& queued, const QueuedKeys& keys) {
    const std::int32_t pid = keys.pid;
    const bool frontmost = mailIsFrontmost_ && mailPid_ == pid;
    // The focus owner is asked for only when Mail is in front under the pid the keys were typed
    // for, which spares the read otherwise.
    const bool ownsFocus = frontmost && AX::keyboardFocusOwnerPid(ports_.ax, quickReadTimeout) == pid;
    actionQueue_->async([weak = weak_from_this(), cancellation = gate_.cancellation(), focus = focus_,
                         main = mainQueue_, queued, keys, frontmost, ownsFocus] {
        if (cancellation->isCancelled(queued.ticket)) {
            return;
        }
        const std::int32_t pid = keys.pid;
        const std::optional<CommandContext> context = KeyGate::contextForQueued(
            frontmost, [ownsFocus] { return ownsFocus; },
            [&focus, pid] { return focus->snapshot(pid, queuedFocusTimeout, queuedFocusBudget); });
        main->async([weak, cancellation, queued, keys, context] {
            const std::shared_ptr<MailEngine> engine = weak.lock();
            if (!engine || cancellation->isCancelled(queued.ticket)) {
                return;
            }
            // The user may have switched application, or Mail may have a new pid, since the
            // snapshot began. The quiet completion frees the gate and moves on to the next queued
            // Command.
            if (!context || !engine->mailIsFrontmost_ || engine->mailPid_ != keys.pid) {
                engine->complete(queued.ticket, CommandCompletion::quiet());
                return;
            }
            engine->run(queued.command, *context, keys.key, keys.pid, queued.ticket);
        });
    });
}

// Completes a Command whose result is already known, without performing anything. Whether it
// succeeded is taken from `result`, whatever the method's name says.
void MailEngine::carryOutFailure(Command command, CommandContext context, const std::string& key,
                                 std::int32_t pid, const CommandTicket& ticket, const ActionResult& result,
                                 bool readsFrame) {
    auto finish = [weak = weak_from_this(), command, context, key, ticket,
                   result](const std::optional<platform::AXRect>& frame) {
        const std::shared_ptr<MailEngine> engine = weak.lock();
        if (!engine) {
            return;
        }
        const CommandOutcome outcome{engine->ports_.clock.wallDate(),
                                     key,
                                     command,
                                     context,
                                     result.succeeded,
                                     result.failure,
                                     engine->screenFrame(frame),
                                     result.success,
                                     ToastFacts{}};
        engine->complete(ticket, CommandCompletion{.succeeded = result.succeeded,
                                                   .outcome = outcome,
                                                   .settle = CommandCompletion::Settle::clear(),
                                                   .quickFileUndoSteps = result.undoSteps});
    };
    if (!readsFrame) {
        // Posted even though there is nothing to read, so that `complete` does not run inside the
        // caller's own turn.
        mainQueue_->async([finish] { finish(std::nullopt); });
        return;
    }
    actionQueue_->async(
        [cancellation = gate_.cancellation(), actions = actions(), main = mainQueue_, ticket, pid, finish] {
            if (cancellation->isCancelled(ticket)) {
                return;
            }
            const std::optional<platform::AXRect> frame = actions->focusedWindowAXFrame(pid);
            main->async([finish, frame] { finish(frame); });
        });
}

// `result` is called on the main queue with a live engine, so it may use the engine's members. For
// a cancelled run or a vanished engine it is not called and no completion follows.
void MailEngine::finishOnMain(const std::weak_ptr<MailEngine>& engine, const CommandRun& run,
                              std::function<CommandCompletion(MailEngine& engine)> result) {
    run.mainQueue->async([engine, run, result = std::move(result)] {
        const std::shared_ptr<MailEngine> alive = engine.lock();
        if (alive && !run.isCancelled()) {
            alive->complete(run.ticket, result(*alive));
        }
    });
}

} // namespace kestrova
