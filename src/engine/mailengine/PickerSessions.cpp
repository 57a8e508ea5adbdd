#include "core/commands/CommandSpec.hpp"
#include "core/commands/MailboxPickerCommand.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "engine/mail/MailboxSource.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/pickers/PickerWork.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace kestrova {

namespace {

using Phase = PickerSession::Phase;

/// Seconds a pick may act for, and after which the watchdog reports it timed out. Snooze waits
/// for Mail's sheet, so it gets longer, and its watchdog stays behind its own deadline.
constexpr double workSpan = 2.5;
constexpr double snoozeWorkSpan = 4.0;
constexpr double watchdogDelay = 2.5;
constexpr double snoozeWatchdogDelay = 5.0;
/// The list follow-up stops this long before the watchdog.
constexpr double followUpMargin = 0.1;

bool isSnooze(const PickerKind& kind) {
    return kind.as<PickerKind::Snooze>() != nullptr;
}

/// Everything the work on one pick needs, captured on the main thread.
struct PickJob {
    platform::Accessibility* ax = nullptr;
    platform::Clock* clock = nullptr;
    std::shared_ptr<const TicketCancellation> cancellation;
    CommandTicket ticket;
    PickerKind kind;
    Pick pick;
    std::int32_t pid = 0;
    double deadline = 0;
    std::shared_ptr<const PickerServices> services;
    /// The list follow-up, with the snapshot taken before on the same queue.
    std::optional<ListWatchPlan> plan;
    std::shared_ptr<BeforeBox> before;
    std::shared_ptr<ListWatch> listWatch;
    std::shared_ptr<MailActions> actions;
    /// The follow-up gives up here, so that its facts still arrive before the watchdog.
    double followUpDeadline = 0;

    bool isCancelled() const { return cancellation->isCancelled(ticket); }

    /// Acts on the pick in Mail, then measures the list when the pick acted on the selection;
    /// nothing once the ticket is cancelled.
    std::optional<PickResult> run() const {
        std::optional<PickResult> result = act();
        if (result && plan && result->succeeded && result->success.actedOnSelection()) {
            result->facts = plan->after(before->value, pid, *listWatch, *actions, [this] {
                return isCancelled() || clock->now().secondsSince2001 >= followUpDeadline;
            });
        }
        return result;
    }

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
        const MailMenuItemSpec item =
            mode == MailboxPickerMode::copyTo ? MailboxList::copyToMenuItem() : MailboxList::moveToMenuItem();
        return PickerWork::acted(
            MailboxSource::press(*ax, *clock, mailbox->entry, item, pid, deadline, false), mode,
            mailbox->entry);
    }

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

PickerKind MailEngine::pickerKind(Command command) {
    switch (spec(command).route) {
    case CommandRoute::mailboxPicker:
        for (const MailboxPickerMode mode :
             std::array{MailboxPickerMode::moveTo, MailboxPickerMode::copyTo, MailboxPickerMode::goTo}) {
            if (kestrova::command(mode) == command) {
                return PickerKind::mailbox(mode);
            }
        }
        break;
    case CommandRoute::snoozePicker:
        return PickerKind::snooze();
    default:
        break;
    }
    return PickerKind::mailbox(MailboxPickerMode::goTo);
}

SnoozeDialog::StringsOf MailEngine::mailStrings() const {
    return [loading = ports_.mailStrings](std::int32_t pid) {
        return MailAdapterState::shared().strings(pid, loading);
    };
}

void MailEngine::setPickerServices(PickerServices services) {
    pickerServices_ = std::make_shared<const PickerServices>(std::move(services));
}

PickerPresenting::Completion
MailEngine::onMainThread(std::function<void(MailEngine& engine, std::optional<Pick> pick)> deliver) {
    return
        [weak = weak_from_this(), main = mainQueue_, deliver = std::move(deliver)](std::optional<Pick> pick) {
            auto handOver = [weak, deliver, pick = std::move(pick)] {
                if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                    deliver(*engine, pick);
                }
            };
            if (main->isMainThread()) {
                handOver();
            } else {
                main->async(std::move(handOver));
            }
        };
}

const PickerSession& MailEngine::startPickerSession(Command command, CommandContext context,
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
    session.watch = listWatchPlan(command, context, false);
    pickerSession_ = std::move(session);
    return *pickerSession_;
}

bool MailEngine::holdsPickerSession(const CommandTicket& ticket, std::initializer_list<Phase> phases) const {
    return pickerSession_ && pickerSession_->ticket == ticket &&
           std::find(phases.begin(), phases.end(), pickerSession_->phase) != phases.end();
}

void MailEngine::presentPicker(Command command, CommandContext context, const std::string& key,
                               std::int32_t pid, const CommandTicket& ticket) {
    if (gate_.cancellation()->isCancelled(ticket)) {
        return;
    }
    const std::optional<platform::AXRect> frame = screenFrame(frontWindowFrame(pid));
    const PickerKind kind = startPickerSession(command, context, key, pid, ticket, frame).kind;
    pickers_->present(kind, pid, frame, onMainThread([ticket](MailEngine& engine, std::optional<Pick> pick) {
                          engine.picked(pick, ticket);
                      }));
    // A picker of this kind that was open already answered with nothing inside `present`,
    // which ended the session.
    if (pickerSession_ && pickerSession_->ticket == ticket) {
        loadPicker(*pickerSession_);
    }
}

std::function<void()> MailEngine::listSnapshot(const PickerSession& session) {
    if (!session.watch) {
        return [] {};
    }
    // The selected rows' indices are read only when Mail will select a neighbour that may need repair.
    const bool selectedRows = spec(session.command).appliesAfterArchive(session.watch->effectSettings);
    return [listWatch = listWatch(), box = session.before, cancellation = gate_.cancellation(),
            ticket = session.ticket, pid = session.pid, selectedRows] {
        if (!cancellation->isCancelled(ticket)) {
            box->value = listWatch->before(pid, selectedRows);
        }
    };
}

void MailEngine::loadPicker(const PickerSession& session) {
    pickQueue_->async([weak = weak_from_this(), main = mainQueue_, ax = &ports_.ax, clock = &ports_.clock,
                       cancellation = gate_.cancellation(), ticket = session.ticket, kind = session.kind,
                       pid = session.pid, strings = mailStrings(), snapshot = listSnapshot(session)] {
        snapshot();
        std::optional<PickerLoad> load;
        if (!cancellation->isCancelled(ticket)) {
            load = PickerWork::load(kind, pid, {*ax, *clock, strings});
        }
        main->async([weak, load = std::move(load), ticket] {
            if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                engine->loaded(load, ticket);
            }
        });
    });
}

void MailEngine::loaded(const std::optional<PickerLoad>& load, const CommandTicket& ticket) {
    // Content that comes after a pick finds the session acting, and is dropped.
    if (!holdsPickerSession(ticket, {Phase::loading})) {
        return;
    }
    if (!load || gate_.cancellation()->isCancelled(ticket)) {
        pickers_->dismiss();
        if (pickerSession_) {
            endPicker(*pickerSession_, std::nullopt);
        }
        return;
    }
    if (const auto* failure = load->as<PickerLoad::Fail>()) {
        // The nil answer the dismissal brings must not end the session before its failure does.
        pickerSession_->phase = Phase::loadFailed;
        const PickerSession session = *pickerSession_;
        pickers_->dismiss();
        endPicker(session, PickResult{false, failure->failure, CommandSuccess::done(), {}});
        return;
    }
    pickerSession_->phase = Phase::shown;
    pickers_->offer(load->as<PickerLoad::Offer>()->content);
}

void MailEngine::carryOutPalettePick(const PalettePick& palettePick, Command command, CommandContext context,
                                     const std::string& key, std::int32_t pid, const CommandTicket& ticket) {
    const PickerSession& session = startPickerSession(command, context, key, pid, ticket, palettePick.frame);
    // Queued ahead of the pick's work on the same serial queue, so it is taken first.
    if (session.watch) {
        pickQueue_->async(listSnapshot(session));
    }
    picked(palettePick.pick, ticket);
}

void MailEngine::picked(const std::optional<Pick>& pick, const CommandTicket& ticket) {
    if (!holdsPickerSession(ticket, {Phase::loading, Phase::shown})) {
        return;
    }
    if (!pick || !PickerWork::matches(*pick, pickerSession_->kind) ||
        gate_.cancellation()->isCancelled(ticket)) {
        endPicker(*pickerSession_, std::nullopt);
        return;
    }
    pickerSession_->phase = Phase::acting;
    actOnPick(*pickerSession_, *pick);
}

void MailEngine::actOnPick(const PickerSession& session, const Pick& pick) {
    const bool snooze = isSnooze(session.kind);
    const double now = ports_.clock.now().secondsSince2001;
    const double watchdog = snooze ? snoozeWatchdogDelay : watchdogDelay;
    PickJob job{&ports_.ax,
                &ports_.clock,
                gate_.cancellation(),
                session.ticket,
                session.kind,
                pick,
                session.pid,
                now + (snooze ? snoozeWorkSpan : workSpan),
                pickerServices_,
                session.watch,
                session.before,
                session.watch ? listWatch() : nullptr,
                actions(),
                now + watchdog - followUpMargin};
    const std::weak_ptr<MailEngine> weak = weak_from_this();
    const CommandTicket ticket = session.ticket;
    const auto endActing = [weak, ticket](const std::optional<PickResult>& result) {
        const std::shared_ptr<MailEngine> engine = weak.lock();
        if (engine && engine->holdsPickerSession(ticket, {Phase::acting})) {
            engine->endPicker(*engine->pickerSession_, result);
        }
    };
    pickQueue_->async([job = std::move(job), main = mainQueue_, endActing] {
        std::optional<PickResult> result = job.run();
        main->async([endActing, result = std::move(result)] { endActing(result); });
    });
    // The watchdog does not stop the work: whichever ends the session first wins, and the
    // other finds no session.
    mainQueue_->asyncAfter(watchdog, [endActing, pick] { endActing(PickerWork::timedOut(pick)); });
}

} // namespace kestrova
