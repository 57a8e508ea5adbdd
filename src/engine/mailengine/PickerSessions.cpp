/*
 * Keeps one picker session at a time and takes it from showing the picker to completing its
 * ticket. The session changes on the main thread, while the list snapshot, the content load and
 * the work on the pick run in that order on the serial picks queue and post their results back.
 * Each result carries the ticket it was started for and is checked against the stored session and
 * its phase, so one that comes too late is dropped. A palette pick enters halfway: it starts a
 * session and goes straight to `picked`, with no picker and no load.
 */
#include "engine/mailengine/PickerSessions.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/commands/MailboxPickerCommand.hpp"
#include "core/gate/KeyGate.hpp"
#include "engine/actions/ListWatchPlan.hpp"
#include "engine/actions/MailActions.hpp"
#include "engine/mail/ListWatch.hpp"
#include "engine/mail/MailboxSource.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/PalettePick.hpp"
#include "engine/mailengine/PickerServices.hpp"
#include "engine/pickers/PickerWork.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/SerialQueue.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace kestrova {

namespace {

using Phase = PickerSession::Phase;

/// How long a pick may act for, and after which the watchdog reports it timed out. Snooze waits
/// for Mail's sheet, so it gets longer, and its watchdog stays behind its own deadline.
constexpr Duration workSpan = Duration::seconds(2.5);
constexpr Duration snoozeWorkSpan = Duration::seconds(4.0);
constexpr Duration watchdogDelay = Duration::seconds(2.5);
// The work's deadline is 4.0 seconds after the pick, so a sheet that uses all of it still has a
// second to report before this fires.
constexpr Duration snoozeWatchdogDelay = Duration::seconds(5);
/// The list follow-up stops this long before the watchdog.
constexpr Duration followUpMargin = Duration::seconds(0.1);

bool isSnooze(const PickerKind& kind) {
    return kind.as<PickerKind::Snooze>() != nullptr;
}

/// Everything the work on one pick needs, captured on the main thread.
struct PickJob {
    // `ax` and `clock` point at the objects `Context` refers to, so both must outlive every job
    // still on the picks queue.
    platform::Accessibility* ax = nullptr;
    platform::Clock* clock = nullptr;
    // Asked on the picks queue, so the work notices a cancellation without touching the session,
    // which belongs to the main thread.
    std::shared_ptr<const TicketCancellation> cancellation;
    CommandTicket ticket;
    PickerKind kind;
    Pick pick;
    std::int32_t pid = 0;
    AbsoluteTime deadline;
    // The job keeps the set it was given: a later `setServices` swaps the engine's pointer and
    // leaves this one alone.
    std::shared_ptr<const PickerServices> services;
    /// The list follow-up, with the snapshot taken before on the same queue.
    std::optional<ListWatchPlan> plan;
    // The box that `listSnapshot` fills. The snapshot is queued ahead of this job on the same
    // serial queue, so the write is over before `run` reads it.
    std::shared_ptr<ListBeforePick> before;
    // Null when the session has no follow-up. `run` uses it only when `plan` is set, and both come
    // from the session's `watch`.
    std::shared_ptr<ListWatch> listWatch;
    std::shared_ptr<MailActions> actions;
    /// The follow-up gives up here, so that its facts still arrive before the watchdog.
    AbsoluteTime followUpDeadline;

    bool isCancelled() const { return cancellation->isCancelled(ticket); }

    /// Acts on the pick in Mail, then measures the list when the pick acted on the selection;
    /// nothing once the ticket is cancelled.
    std::optional<PickResult> run() const {
        std::optional<PickResult> result = act();
        if (result && plan && result->succeeded && result->success.actedOnSelection()) {
            // The closure ends the measurement early, either on cancellation or once
            // `followUpDeadline` is reached.
            result->facts = plan->after(before->value, pid, *listWatch, actions->navigation(),
                                        [this] { return isCancelled() || clock->now() >= followUpDeadline; });
        }
        return result;
    }

    // Chooses the work by the pick's type and then, for a mailbox, by the picker's mode. An empty
    // result means that nothing was tried, because the ticket was cancelled or the pick and the
    // kind do not fit together; `endPicker` then completes the ticket without an outcome.
    std::optional<PickResult> act() const {
        if (isCancelled()) {
            return std::nullopt;
        }
        if (const auto* snooze = pick.as<Pick::Snooze>()) {
            return snoozeResult(*snooze);
        }
        const auto* mailbox = pick.as<Pick::Mailbox>();
        const auto* mailboxKind = kind.as<PickerKind::Mailbox>();
        if (!mailbox || !mailboxKind) {
            return std::nullopt;
        }
        const MailboxPickerMode mode = mailboxKind->mode;
        if (mode == MailboxPickerMode::goTo) {
            return PickerWork::acted(MailboxSource::goTo(*ax, *clock, mailbox->entry, pid, deadline), mode,
                                     mailbox->entry);
        }
        // `goTo` has returned by now, so whatever is not a copy is a move.
        const MailMenuItemSpec item =
            mode == MailboxPickerMode::copyTo ? MailboxList::copyToMenuItem() : MailboxList::moveToMenuItem();
        return PickerWork::acted(
            MailboxSource::press(*ax, *clock, mailbox->entry, item, pid, deadline, false), mode,
            mailbox->entry);
    }

    // Without a sheet filler or a calendar nothing is tried in Mail, but the pick still gets a
    // failed result, so the ticket completes with an outcome instead of quietly.
    PickResult snoozeResult(const Pick::Snooze& snooze) const {
        if (!services->snooze || !snooze.calendar) {
            return PickerWork::acted(SnoozeDialog::Outcome::failed(FailureReason::handledByApp),
                                     snooze.target);
        }
        return PickerWork::acted(services->snooze->apply(snooze.target, pid, *snooze.calendar, deadline),
                                 snooze.target);
    }
};

} // namespace

// The default snooze filler is built from `context_`, not from the parameter, which has been moved
// from by then. This relies on `context_` being declared before `services_` in the class.
PickerSessions::PickerSessions(Context context)
    : context_(std::move(context)), services_(std::make_shared<const PickerServices>(
                                        PickerServices{std::make_shared<SnoozeDialog::RemindMeSheet>(
                                            context_.ax, context_.clock, context_.mailStrings)})) {}

PickerSessions::~PickerSessions() = default;

// Finds a mailbox Command's mode by mapping each mode to its Command and comparing, so no reverse
// table has to be kept in step. Routes without a picker of this sort fall through to the `goTo`
// kind.
PickerKind PickerSessions::pickerKind(Command command) {
    switch (spec(command).route) {
    case CommandRoute::mailboxPicker:
        for (const MailboxPickerMode mode :
             std::array{MailboxPickerMode::moveTo, MailboxPickerMode::copyTo, MailboxPickerMode::goTo}) {
            // Qualified because the parameter `command` hides the function of the same name.
            if (kestrova::command(mode) == command) {
                return PickerKind::mailbox(mode);
            }
        }
        break;
    case CommandRoute::snoozePicker:
        return PickerKind::snooze();
    case CommandRoute::mail:
    case CommandRoute::app:
    case CommandRoute::selectMode:
    case CommandRoute::snippet:
    case CommandRoute::unsubscribeBlock:
        break;
    }
    return PickerKind::mailbox(MailboxPickerMode::goTo);
}

// Keeps the present snooze filler when none is given, so a caller can supply only the compose
// window.
void PickerSessions::setServices(PickerServices services) {
    if (!services.snooze) {
        services.snooze = services_->snooze;
    }
    services_ = std::make_shared<const PickerServices>(std::move(services));
}

PickerPresenting::Completion
PickerSessions::onMainThread(std::function<void(std::optional<Pick> pick)> deliver) {
    return [owner = context_.owner, main = context_.mainQueue,
            deliver = std::move(deliver)](std::optional<Pick> pick) {
        auto handOver = [owner, deliver, pick = std::move(pick)] {
            // The owner is locked when the answer is delivered, not when the completion is made,
            // so an answer that arrives after the owner has gone is dropped.
            if (const std::shared_ptr<const void> alive = owner.lock()) {
                deliver(pick);
            }
        };
        // On the main thread the answer is delivered inside the presenter's own call. `present`
        // and `dismiss` can therefore end a session before they return, and code after them must
        // look at the stored session again.
        if (main->isMainThread()) {
            handOver();
        } else {
            main->async(std::move(handOver));
        }
    };
}

// The returned reference points into `pickerSession_`, so it is good only until the session is
// reset or replaced.
const PickerSession& PickerSessions::startPickerSession(Command command, CommandContext context,
                                                        const std::string& key, std::int32_t pid,
                                                        const CommandTicket& ticket,
                                                        std::optional<platform::AXRect> frame) {
    PickerSession session;
    session.ticket = ticket;
    session.command = command;
    session.context = context;
    session.kind = pickerKind(command);
    session.key = key;
    session.pid = pid;
    session.frame = frame;
    session.phase = Phase::loading;
    session.watch = context_.listWatchPlan(command, context);
    pickerSession_ = std::move(session);
    return *pickerSession_;
}

// The common test for late results: the ticket must match and the phase must be one that expects
// the result. A watchdog that fires after its session has ended finds nothing stored, or another
// ticket, and gets false.
bool PickerSessions::holdsPickerSession(const CommandTicket& ticket,
                                        std::initializer_list<Phase> phases) const {
    return pickerSession_ && pickerSession_->ticket == ticket &&
           std::find(phases.begin(), phases.end(), pickerSession_->phase) != phases.end();
}

void PickerSessions::presentPicker(Command command, CommandContext context, const std::string& key,
                                   std::int32_t pid, const CommandTicket& ticket) {
    // The ticket may have been cancelled since the Command began; then no picker is shown and no
    // session is started.
    if (context_.gate.cancellation()->isCancelled(ticket)) {
        return;
    }
    const std::optional<platform::AXRect> frame = context_.windowFrame(pid);
    // The kind is copied because `present` may answer at once and clear the session that the
    // reference points into.
    const PickerKind kind = startPickerSession(command, context, key, pid, ticket, frame).kind;
    context_.pickers->present(
        kind, pid, frame, onMainThread([this, ticket](std::optional<Pick> pick) { picked(pick, ticket); }));
    // A picker of this kind that was open already answered with nothing inside `present`,
    // which ended the session.
    if (pickerSession_ && pickerSession_->ticket == ticket) {
        loadPicker(*pickerSession_);
    }
}

std::function<void()> PickerSessions::listSnapshot(const PickerSession& session) {
    if (!session.watch) {
        return [] {};
    }
    // The selected rows' indices are read only when Mail will select a neighbour that may need repair.
    const bool selectedRows = spec(session.command).appliesAfterArchive(session.watch->effectSettings);
    // Captures values and shared pointers only, so the closure can run after the session has
    // ended.
    return
        [listWatch = context_.listWatch(), box = session.before, cancellation = context_.gate.cancellation(),
         ticket = session.ticket, pid = session.pid, selectedRows] {
            if (!cancellation->isCancelled(ticket)) {
                box->value = listWatch->before(pid, selectedRows);
            }
        };
}

// The snapshot and the content read form one item on the picks queue. A pick made while they run
// is queued behind them, so the snapshot shows the list as it was before the pick acted.
void PickerSessions::loadPicker(const PickerSession& session) {
    context_.pickQueue->async([this, owner = context_.owner, main = context_.mainQueue, ax = &context_.ax,
                               clock = &context_.clock, cancellation = context_.gate.cancellation(),
                               ticket = session.ticket, kind = session.kind, pid = session.pid,
                               strings = context_.mailStrings, snapshot = listSnapshot(session)] {
        snapshot();
        std::optional<PickerLoad> load;
        // Checked again after the snapshot, which takes time. A cancelled ticket leaves `load`
        // empty, and `loaded` then closes the picker and ends the session quietly.
        if (!cancellation->isCancelled(ticket)) {
            load = PickerWork::load(kind, pid, {*ax, *clock, strings});
        }
        main->async([this, owner, load = std::move(load), ticket] {
            if (const std::shared_ptr<const void> alive = owner.lock()) {
                loaded(load, ticket);
            }
        });
    });
}

void PickerSessions::loaded(const std::optional<PickerLoad>& load, const CommandTicket& ticket) {
    // Content that comes after a pick finds the session acting, and is dropped.
    if (!holdsPickerSession(ticket, {Phase::loading})) {
        return;
    }
    if (!load || context_.gate.cancellation()->isCancelled(ticket)) {
        context_.pickers->dismiss();
        // `dismiss` may have brought the picker's empty answer already, which ends the session
        // through `picked`.
        if (pickerSession_) {
            endPicker(*pickerSession_, std::nullopt);
        }
        return;
    }
    if (const auto* failure = load->as<PickerLoad::Fail>()) {
        // The nil answer the dismissal brings must not end the session before its failure does.
        pickerSession_->phase = Phase::loadFailed;
        // In phase `loadFailed` the session is refused by `picked`, which accepts only `loading`
        // and `shown`. The copy keeps the ticket and the outcome's data at hand across `dismiss`.
        const PickerSession session = *pickerSession_;
        context_.pickers->dismiss();
        endPicker(session, PickResult{.failure = failure->failure});
        return;
    }
    pickerSession_->phase = Phase::shown;
    context_.pickers->offer(load->as<PickerLoad::Offer>()->content);
}

// There is no content to load, so the snapshot that `loadPicker` would have taken is queued here.
// The frame is the palette's, not a new reading.
void PickerSessions::carryOutPalettePick(const PalettePick& palettePick, Command command,
                                         CommandContext context, const std::string& key, std::int32_t pid,
                                         const CommandTicket& ticket) {
    const PickerSession& session = startPickerSession(command, context, key, pid, ticket, palettePick.frame);
    // Queued ahead of the pick's work on the same serial queue, so it is taken first.
    if (session.watch) {
        context_.pickQueue->async(listSnapshot(session));
    }
    // Takes the same way as a picker's answer, so the match and cancellation checks apply here
    // too; the session is still `loading`, which `picked` accepts.
    picked(palettePick.pick, ticket);
}

void PickerSessions::picked(const std::optional<Pick>& pick, const CommandTicket& ticket) {
    if (!holdsPickerSession(ticket, {Phase::loading, Phase::shown})) {
        return;
    }
    // No choice, a pick of another kind and a cancelled ticket all end the session without an
    // outcome.
    if (!pick || !PickerWork::matches(*pick, pickerSession_->kind) ||
        context_.gate.cancellation()->isCancelled(ticket)) {
        endPicker(*pickerSession_, std::nullopt);
        return;
    }
    // Set before the work is queued: a second answer for this ticket is now refused, and
    // `endActing` accepts a session only in this phase.
    pickerSession_->phase = Phase::acting;
    actOnPick(*pickerSession_, *pick);
}

// Copies what the work needs into a `PickJob`, queues it and starts the watchdog. The deadlines
// count from the pick, so time spent waiting in the queue uses them up. A mailbox pick may act
// until 2.5 seconds and its follow-up gives up at 2.5 - 0.1 = 2.4; for snooze these are 4.0 and 5
// - 0.1 = 4.9.
void PickerSessions::actOnPick(const PickerSession& session, const Pick& pick) {
    const bool snooze = isSnooze(session.kind);
    const AbsoluteTime now = context_.clock.now();
    const Duration watchdog = snooze ? snoozeWatchdogDelay : watchdogDelay;
    PickJob job{&context_.ax,
                &context_.clock,
                context_.gate.cancellation(),
                session.ticket,
                session.kind,
                pick,
                session.pid,
                now + (snooze ? snoozeWorkSpan : workSpan),
                services_,
                session.watch,
                session.before,
                session.watch ? context_.listWatch() : nullptr,
                context_.actions(),
                now + watchdog - followUpMargin};
    // Copied because `session` may be the stored one, which can be gone when the result or the
    // watchdog arrives.
    const CommandTicket ticket = session.ticket;
    const auto endActing = [this, owner = context_.owner, ticket](const std::optional<PickResult>& result) {
        const std::shared_ptr<const void> alive = owner.lock();
        if (alive && holdsPickerSession(ticket, {Phase::acting})) {
            endPicker(*pickerSession_, result);
        }
    };
    context_.pickQueue->async([job = std::move(job), main = context_.mainQueue, endActing] {
        std::optional<PickResult> result = job.run();
        // An empty result is posted too, so a cancelled pick ends its session now and not at the
        // watchdog.
        main->async([endActing, result = std::move(result)] { endActing(result); });
    });
    // The watchdog does not stop the work: whichever ends the session first wins, and the
    // other finds no session.
    context_.mainQueue->asyncAfter(watchdog, [endActing, pick] { endActing(PickerWork::timedOut(pick)); });
}

// Completes a ticket at most once per session: a second call finds no session, or one with another
// ticket, and returns.
void PickerSessions::endPicker(const PickerSession& session, const std::optional<PickResult>& result) {
    if (!pickerSession_ || !(pickerSession_->ticket == session.ticket)) {
        return;
    }
    // Cleared before the ticket completes, so every later result finds no session; `session`
    // may be the stored one, hence the copy.
    const PickerSession ended = std::move(*pickerSession_);
    pickerSession_.reset();
    // Stays empty on a quiet ending, and the ticket then completes as not succeeded with nothing
    // to report.
    std::optional<CommandOutcome> outcome;
    if (result) {
        outcome = CommandOutcome{
            context_.clock.wallDate(), ended.key,   ended.command,   ended.context, result->succeeded,
            result->failure,           ended.frame, result->success, result->facts};
    }
    context_.complete(ended.ticket, CommandCompletion{.succeeded = result && result->succeeded,
                                                      .outcome = std::move(outcome),
                                                      .settle = CommandCompletion::Settle::clear()});
}

// The picker's empty answer may end the session inside the first call. The check afterwards covers
// a session that is already acting, since `picked` refuses the answer in that phase.
void PickerSessions::dismiss() {
    context_.pickers->dismiss();
    if (pickerSession_) {
        endPicker(*pickerSession_, std::nullopt);
    }
}

// Ends only a session that is acting. Work still on the picks queue is not stopped, but its result
// finds no session to end.
void PickerSessions::processTerminated(std::int32_t pid) {
    if (pickerSession_ && pickerSession_->phase == Phase::acting && pickerSession_->pid == pid) {
        endPicker(*pickerSession_, std::nullopt);
    }
}

} // namespace kestrova
