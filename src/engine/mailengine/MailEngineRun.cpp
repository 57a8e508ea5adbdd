/*
 * Takes a Command from its key or palette pick to the worker that carries it out. run() turns away
 * Commands that the self-check has found broken or the context does not allow, then gathers a
 * CommandRun on the main queue; runSelectModeStep() or runRoute() adds what the worker needs, and
 * dispatch() puts it on the right queue. The CommandRun must be complete before dispatch(),
 * because the worker may run on another queue with just a weak reference to the engine. A Command
 * that is refused still goes through a failure or a quiet completion, so that its ticket is dealt
 * with.
 */
#include "core/commands/CommandSpec.hpp"
#include "core/filing/QuickFileUndo.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/actions/ListWatchPlan.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/SelfCheckScheduler.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/SerialQueue.hpp"
#include "platform/workspace/Workspace.hpp"

namespace kestrova {

namespace {

ActionResult failedWith(CommandFailure failure) {
    return {.failure = std::move(failure)};
}

} // namespace

void MailEngine::run(Command command, CommandContext context, const std::string& key, std::int32_t pid,
                     const CommandTicket& ticket) {
    requireMainQueue("MailEngine::run");
    run(command, context, key, pid, ticket, std::nullopt, std::nullopt);
}

void MailEngine::run(Command command, CommandContext context, const std::string& key, std::int32_t pid,
                     const CommandTicket& ticket, std::optional<PalettePick> palettePick,
                     std::optional<SnippetPick> snippetPick) {
    requireMainQueue("MailEngine::run");
    if (const std::optional<SelfCheckReport>& report = selfCheck_->report()) {
        // A problem concerns one Command, so the others keep working under the same report. The
        // recheck asked for here comes too late for this Command, which fails with the known
        // problem; a later press may profit from it.
        if (const std::optional<SelfCheckProblem> problem = report->problem(command)) {
            recheckTurnedOff(pid);
            carryOutFailure(command, context, key, pid, ticket, failedWith(commandFailure(*problem)), true);
            return;
        }
    }
    if (!allows(context, command)) {
        const CommandFailure failure{FailureReason::notInMessageWindow, std::nullopt, false,
                                     FailureToast::notInMessageWindow()};
        carryOutFailure(command, context, key, pid, ticket, failedWith(failure), true);
        return;
    }
    CommandRun commandRun = this->commandRun(command, context, key, pid, ticket);
    commandRun.palettePick = std::move(palettePick);
    commandRun.snippetPick = std::move(snippetPick);
    // The ticket decides here, not the Command's route: a Select Mode step never reaches
    // runRoute() from this method.
    if (ticket.selectModeStep) {
        runSelectModeStep(std::move(commandRun));
    } else {
        runRoute(std::move(commandRun));
    }
}

// Collects the parts that every route shares. Picks, plan, actions, watches and snippet data are
// left for the callers to fill in.
CommandRun MailEngine::commandRun(Command command, CommandContext context, const std::string& key,
                                  std::int32_t pid, const CommandTicket& ticket) const {
    CommandRun commandRun;
    commandRun.command = command;
    commandRun.context = context;
    commandRun.key = key;
    commandRun.pid = pid;
    commandRun.ticket = ticket;
    commandRun.cancellation = gate_.cancellation();
    commandRun.mainQueue = mainQueue_;
    commandRun.settings = settings_;
    return commandRun;
}

void MailEngine::runSelectModeStep(CommandRun commandRun) {
    const CommandTicket& ticket = commandRun.ticket;
    commandRun.selectModeState = gate_.selectModeState(ticket);
    // A step that begins Select Mode needs no earlier state; any other step does. Without it, or
    // with a ticket that is no longer current, nothing is done in Mail and the ticket ends
    // quietly.
    if (!gate_.isCurrent(ticket) || (!ticket.selectModeStep->isStart() && !commandRun.selectModeState)) {
        completeQuietlyLater(ticket);
        return;
    }
    commandRun.actions = actions();
    dispatch(workers_.selectModeStep, actionQueue_.get(), std::move(commandRun));
}

void MailEngine::runRoute(CommandRun commandRun) {
    const Command command = commandRun.command;
    switch (spec(command).route) {
    case CommandRoute::mail: {
        const std::optional<QuickFile>& quickFile = commandRun.ticket.quickFile;
        // The last argument is true just for a quick file in move mode; a ticket with no quick
        // file, or with another mode, gives false.
        commandRun.plan =
            listWatchPlan(command, commandRun.context, quickFile && quickFile->mode == QuickFileMode::move);
        // Undo may need several presses to take back a quick file, as worked out from the recorded
        // steps; every other Command gets 1.
        commandRun.undoPresses = command == Command::undo ? QuickFileUndo::presses(quickFileUndoSteps_) : 1;
        commandRun.actions = actions();
        commandRun.listWatch = listWatch();
        if (spec(command).answersSelection()) {
            commandRun.tieWatch = tieWatch();
        }
        // The watch is set up before the work is dispatched, so that it is in place when the
        // worker moves the focus. A move to the search field goes without it.
        if (movesFocus(command) && spec(command).focusMove != FocusMove::toSearchField) {
            watchFocusedWindow(commandRun.ticket, commandRun.pid);
        }
        dispatch(workers_.mail, actionQueue_.get(), std::move(commandRun));
        return;
    }
    case CommandRoute::mailboxPicker:
    case CommandRoute::snoozePicker:
        commandRun.plan = listWatchPlan(command, commandRun.context, false);
        commandRun.actions = actions();
        // A pick already made in the palette needs no picker on screen, so its worker is called
        // directly, before this method returns. Without a pick, presenting the picker waits its
        // turn on the main queue.
        if (commandRun.palettePick) {
            dispatch(workers_.palettePick, nullptr, std::move(commandRun));
        } else {
            dispatch(workers_.picker, mainQueue_.get(), std::move(commandRun));
        }
        return;
    case CommandRoute::app:
        dispatch(workers_.messageLink, mainQueue_.get(), std::move(commandRun));
        return;
    case CommandRoute::selectMode:
        // run() sends tickets that carry a step elsewhere, so a Command arriving here has no step
        // to perform.
        carryOutFailure(command, commandRun.context, commandRun.key, commandRun.pid, commandRun.ticket,
                        ActionResult::fails(FailureReason::selectModeEnded), false);
        return;
    case CommandRoute::snippet:
        // The snippet worker dereferences the pick without testing it, so a run without one must
        // end here.
        if (!commandRun.snippetPick) {
            carryOutFailure(command, commandRun.context, commandRun.key, commandRun.pid, commandRun.ticket,
                            ActionResult::fails(FailureReason::handledByApp), false);
            return;
        }
        prepareSnippet(commandRun);
        dispatch(workers_.snippet, actionQueue_.get(), std::move(commandRun));
        return;
    case CommandRoute::unsubscribeBlock:
        // Only Unsubscribe & Block runs down this route, whichever Command came to it.
        commandRun.command = Command::unsubscribeAndBlock;
        commandRun.actions = actions();
        dispatch(workers_.unsubscribeBlock, actionQueue_.get(), std::move(commandRun));
        return;
    }
}

// Gives a plan for Commands that count the selection or would remove it from the list, and nothing
// in a message window, which has no list to watch.
std::optional<ListWatchPlan> MailEngine::listWatchPlan(Command command, CommandContext context,
                                                       bool quickFileMoves) const {
    if (context == CommandContext::messageWindow) {
        return std::nullopt;
    }
    const ListWatchPlan plan{command, settings_.afterArchive, settings_.inboxZeroMode,
                             EffectSettings{settings_.replyLaterArchives, quickFileMoves}};
    // Whether the selection goes can depend on the settings and the quick file mode held in the
    // plan, so the plan is built first and then asked.
    if (CommandFeedback::countsSelection(command) || plan.removesSelection()) {
        return plan;
    }
    return std::nullopt;
}

// A null `queue` means the worker runs on the caller's thread before this returns. Otherwise it is
// queued, and it must lock the weak reference itself, as the engine may be gone by then.
void MailEngine::dispatch(const Workers::Worker& worker, platform::WorkQueue* queue, CommandRun commandRun) {
    const std::weak_ptr<MailEngine> weak = weak_from_this();
    if (!queue) {
        worker(weak, commandRun);
        return;
    }
    // Work bound for the main queue needs no detour, since it already lines up behind those keys.
    if (keysInTransit_ && queue != mainQueue_.get()) {
        // Keys handed on to Mail just before are still on their way through the main queue: the
        // Command's work in Mail (a send among it) starts once they are there, never ahead of them.
        mainQueue_->async([worker, weak, queue, commandRun = std::move(commandRun)] {
            // `queue` is a bare pointer to a queue the engine holds, so the engine is locked
            // before it is used. If the engine has gone, the Command is dropped.
            if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                queue->async([worker, weak, commandRun] { worker(weak, commandRun); });
            }
        });
        return;
    }
    queue->async([worker, weak, commandRun = std::move(commandRun)] { worker(weak, commandRun); });
}

// Completes on a later turn of the main queue, so the ticket is still open when run() returns to
// its caller.
void MailEngine::completeQuietlyLater(const CommandTicket& ticket) {
    mainQueue_->async([weak = weak_from_this(), ticket] {
        if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
            engine->complete(ticket, CommandCompletion::quiet());
        }
    });
}

void MailEngine::recheckTurnedOff(std::int32_t pid) {
    const std::optional<platform::RunningApplication> application = ports_.workspace.runningApplication(pid);
    // The pid was taken when the key was pressed and may since have ended or passed to another
    // application, so it is looked up again before a check is scheduled.
    if (!application || !isMail(*application) || !selfCheck_->mayRecheck()) {
        return;
    }
    workers_.scheduleSelfCheck(*this, *application, Duration(), 1);
}

} // namespace kestrova
