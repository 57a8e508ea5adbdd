/*
 * Takes key events on the main queue from their arrival to a verdict: returning null swallows an
 * event, returning the event lets it through. `handle` sends key-downs to `decideKeyDown`, which
 * gathers the gate's inputs, asks for a verdict and has `carryOutVerdict` act on it. Keys typed
 * before the keyboard is known are swallowed, held and later decided in the order typed, then
 * carried out, typed into a picker or posted to Mail. After each decision a changed prefix is
 * reported to the delegate on a later turn.
 */
#include "core/commands/CommandSpec.hpp"
#include "core/keys/EventAge.hpp"
#include "core/keys/LayoutKeys.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/events/EventTap.hpp"
#include "engine/events/SyntheticKeys.hpp"
#include "engine/keyboard/KeyboardAccessibility.hpp"
#include "engine/keyboard/LayoutScanner.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"
#include "engine/mailengine/PickerSessions.hpp"
#include "engine/mailengine/SelfCheckScheduler.hpp"
#include "engine/pickers/PickerPresenting.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/events/EventFlag.hpp"
#include "platform/events/EventServices.hpp"

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

namespace kestrova {

namespace {

namespace field = platform::EventField;
namespace type = platform::EventTypeCode;

/// The Caps Lock key's virtual key code.
constexpr std::uint16_t capsLockKeyCode = 57;
/// The messaging time-out of every single read a deferred fact makes.
constexpr Duration factTimeout = Duration::seconds(0.05);
/// The budget of the selected-rows fact's list search.
constexpr Duration selectionSearchBudget = Duration::seconds(0.15);
/// The budget of the compose-window facts, and the least time left with which a read is made.
constexpr Duration composeFactsBudget = Duration::seconds(0.3);
constexpr Duration composeFactsFloor = Duration::seconds(0.005);
/// The budget of the reading pane's message count.
constexpr Duration messagesShownBudget = Duration::seconds(0.1);
/// The time between two looks whether the keyboard has arrived for the keys held for it.
constexpr Duration keyboardPollInterval = Duration::seconds(0.05);
/// How long after a prefix's deadline its legend is withdrawn.
constexpr Duration prefixWithdrawalDelay = Duration::seconds(0.01);

// Flags outside the four masks are ignored: Shift, Command and Fn together give Shift and Command,
// and `keyInputOf` passes Fn on separately.
Modifiers modifiersOf(platform::EventFlags flags) {
    Modifiers modifiers;
    const std::pair<platform::EventFlags, Modifiers> masks[] = {
        {platform::EventFlag::shift, Modifiers::shift},
        {platform::EventFlag::control, Modifiers::control},
        {platform::EventFlag::option, Modifiers::option},
        {platform::EventFlag::command, Modifiers::command},
    };
    for (const auto& [mask, modifier] : masks) {
        if ((flags & mask) != 0) {
            modifiers.formUnion(modifier);
        }
    }
    return modifiers;
}

/// What a reader of compose-window facts answers, with a spent budget or a failed read as no facts.
template <typename Read> std::optional<ComposeWindowFacts> factsOrNone(const Read& read) {
    // An exception of any other type is not caught and goes on to the caller.
    try {
        return read();
    } catch (const AXBudget::OutOfTime&) {
        return std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

std::uint16_t keyCodeOf(const platform::Event& event) {
    return static_cast<std::uint16_t>(event.integerField(field::keyboardEventKeycode));
}

} // namespace

platform::EventRef MailEngine::handle(platform::EventType eventType, const platform::EventRef& event) {
    requireMainQueue("MailEngine::handle");
    // Checked before the gate sees anything, so a tagged event is neither decided nor counted as a
    // key's release.
    if (SyntheticKeys::isTagged(*event)) {
        return event;
    }
    if (eventType == type::keyDown) {
        return keyDown(event);
    }
    if (eventType == type::keyUp) {
        return gate_.keyUp(keyCodeOf(*event)) ? nullptr : event;
    }
    return event;
}

platform::EventRef MailEngine::keyDown(const platform::EventRef& event) {
    // Event timestamps are in host ticks, which the tap's timebase turns into seconds; without a
    // tap a default timebase is used.
    const platform::HostTimebase timebase = tap_ ? tap_->timebase() : platform::HostTimebase{};
    const std::optional<double> age = EventAge::seconds(event->timestamp(), ports_.clock.uptime().nanoseconds,
                                                        timebase.numerator, timebase.denominator);
    const bool isRepeat = event->integerField(field::keyboardEventAutorepeat) != 0;
    // Repeats follow the first press: when the gate did not consume that one, its repeats go to
    // Mail without a decision. Repeats of a consumed key are still decided.
    if (isRepeat && !gate_.isConsumed(keyCodeOf(*event))) {
        return event;
    }
    return decideKeyDown(event, age).swallowed ? nullptr : event;
}

// Shared by fresh key-downs and by held ones, which come with an age of 0. Besides the swallowing
// it reports whether a picker is about to open, as keys held behind this one then belong to the
// picker.
MailEngine::KeyDecision MailEngine::decideKeyDown(const platform::EventRef& event,
                                                  std::optional<double> age) {
    const std::uint16_t keyCode = keyCodeOf(*event);
    // The 0 only fills the place of an unknown pid; `frontmost` is then false as well.
    const std::int32_t pid = mailPid_.value_or(0);
    const bool frontmost = mailIsFrontmost_ && mailPid_.has_value();
    const KeyInput input = keyInputOf(*event);
    const GateVerdict verdict = gate_.keyDown(keyCode, input, gateInputs(pid, frontmost, age));
    // Called after every decision, since a key can start, change or end a prefix. It does nothing
    // while the prefix stays the same.
    notePrefix(pid);
    if (std::holds_alternative<GateVerdict::HoldForKeyboard>(verdict.value)) {
        // The event is swallowed now and kept, so Mail sees it later only if `releaseHeldKeys`
        // hands it on.
        keysHeldForKeyboard_.push_back(event);
        watchKeyboard();
        return {.swallowed = true};
    }
    if (std::holds_alternative<GateVerdict::TypeIntoPicker>(verdict.value)) {
        pickers_->typeKey(keyCode, input);
        return {.swallowed = true};
    }
    const auto* execute = std::get_if<GateVerdict::Execute>(&verdict.value);
    // A verdict other than `Execute` has no Command to look up; `mail` stands in as a route that
    // opens no picker.
    const CommandRoute route = execute ? spec(execute->command).route : CommandRoute::mail;
    const bool opensPicker = std::holds_alternative<GateVerdict::OpenPalette>(verdict.value) ||
                             std::holds_alternative<GateVerdict::OpenSnippetPicker>(verdict.value) ||
                             route == CommandRoute::mailboxPicker || route == CommandRoute::snoozePicker;
    return {.swallowed = carryOutVerdict(verdict, pid), .opensPicker = opensPicker};
}

// Keeps one timer at a time, however many keys are held.
void MailEngine::watchKeyboard() {
    if (keyboardWatched_) {
        return;
    }
    keyboardWatched_ = true;
    mainQueue_->asyncAfter(keyboardPollInterval, [weak = weak_from_this()] {
        if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
            // Cleared before the release, which may call `watchKeyboard` again; with the flag
            // still set that call would return at once and the held keys would wait without a
            // timer.
            engine->keyboardWatched_ = false;
            engine->releaseHeldKeys();
        }
    });
}

void MailEngine::releaseHeldKeys() {
    requireMainQueue("MailEngine::releaseHeldKeys");
    if (keysHeldForKeyboard_.empty()) {
        return;
    }
    const std::int32_t pid = mailPid_.value_or(0);
    const bool frontmost = mailIsFrontmost_ && mailPid_.has_value();
    // Until the gate accepts the keyboard the keys stay held and another look follows in 0.05
    // seconds.
    if (!gate_.keyboardArrived(gateInputs(pid, frontmost, 0.0))) {
        watchKeyboard();
        return;
    }
    // The list is emptied before the loop because `decideKeyDown` may append to it when the gate
    // holds a key once more.
    std::vector<platform::EventRef> held = std::exchange(keysHeldForKeyboard_, {});
    for (auto event = held.begin(); event != held.end(); ++event) {
        // Held, not late: each is decided as when it was typed.
        const KeyDecision decision = decideKeyDown(*event, 0.0);
        // Of three held keys where the second opens a picker, the first is decided here, the third
        // goes to `handToPicker`, and the loop ends.
        if (decision.opensPicker) {
            // The keys after it were typed for the picker, which opens on the main queue's next turn.
            mainQueue_->async([weak = weak_from_this(), rest = std::vector(event + 1, held.end())] {
                if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                    engine->handToPicker(rest);
                }
            });
            return;
        }
        // The original event was swallowed when it was held, so letting it through now means
        // posting it anew.
        if (!decision.swallowed) {
            handOnToMail(**event);
        }
    }
}

void MailEngine::handToPicker(const std::vector<platform::EventRef>& keys) {
    requireMainQueue("MailEngine::handToPicker");
    for (auto event = keys.begin(); event != keys.end(); ++event) {
        // Asked before each key, since the key just typed may have closed the picker.
        if (!pickers_->isPresented()) {
            // The picker did not open, or the keys before closed it: the rest are decided as typed.
            keysHeldForKeyboard_.insert(keysHeldForKeyboard_.begin(), event, keys.end());
            // The rest were put in front of keys held in the meantime, which were typed later, so
            // the release keeps the typing order.
            releaseHeldKeys();
            return;
        }
        pickers_->typeKey(keyCodeOf(**event), keyInputOf(**event));
    }
}

void MailEngine::handOnToMail(const platform::Event& event) {
    // With no known Mail process there is nowhere to post, and the key is dropped.
    if (!mailPid_) {
        return;
    }
    // Both halves of the keystroke are posted, down before up, so Mail does not take the key for
    // one still pressed.
    const auto [down, up] = SyntheticKeys::handedOn(event);
    ports_.events.postToPid(*mailPid_, down);
    ports_.events.postToPid(*mailPid_, up);
    if (!keysInTransit_) {
        keysInTransit_ = true;
        // Posted after the keys, which reach Mail through the main queue: by its turn they are there.
        mainQueue_->async([weak = weak_from_this()] {
            if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                engine->keysInTransit_ = false;
            }
        });
    }
}

KeyInput MailEngine::keyInputOf(const platform::Event& event) {
    const std::uint16_t keyCode = keyCodeOf(event);
    const platform::EventFlags flags = event.flags();
    const bool voiceOverRunning = accessibility_->voiceOverRunning();
    // VoiceOver can use Caps Lock as its modifier, so the key's state matters, and is asked for,
    // only while VoiceOver runs.
    const bool capsLockHeld =
        voiceOverRunning && ports_.events.keyState(platform::EventSourceState::hidSystem, capsLockKeyCode);
    // Told to the layout before it translates this same press below.
    layout_->noteKeyboardType(
        static_cast<std::uint32_t>(event.integerField(field::keyboardEventKeyboardType)));
    const KeyPress press{keyCode, modifiersOf(flags), (flags & platform::EventFlag::secondaryFunction) != 0,
                         capsLockHeld, event.integerField(field::keyboardEventAutorepeat) != 0};
    return layout_->fallback().input(press, voiceOverRunning);
}

// Collects what the gate decides on. Cheap facts are stored as values right away; those that need
// an answer from Mail are stored as functions, so a key that does not depend on them costs no such
// read.
GateInputs MailEngine::gateInputs(std::int32_t pid, bool frontmost, std::optional<double> eventAge) {
    GateInputs inputs;
    inputs.isEnabled = settings_.isEnabled;
    inputs.mailIsFrontmost = frontmost;
    inputs.secureInputActive = ports_.events.isSecureEventInputEnabled();
    inputs.eventAge = eventAge;
    inputs.pickerPresented = pickers_->isPresented();
    inputs.pickerActing = pickerSessions_->isActing();
    const std::shared_ptr<MailEngineDelegate> delegate = delegate_.lock();
    inputs.helpVisible = delegate && delegate->engineIsHelpVisible(*this);
    inputs.slowKeysDelay = accessibility_->slowKeysDelay().inSeconds();
    inputs.voiceOverRunning = accessibility_->voiceOverRunning();
    inputs.keymap = effectiveKeymap_;
    // A pointer into `layout_` and not a copy, so the inputs must not outlive the layout or be
    // kept for a later key.
    inputs.layout = &layout_->fallback();

    // The facts below read Mail only when the gate asks, synchronously inside this key-down, so
    // they may refer to the engine; each asks the pid known when the event arrived.
    platform::Accessibility& ax = ports_.ax;
    MailFocus& focus = *focus_;
    inputs.mailOwnsKeyboardFocus = [&ax, pid] { return AX::keyboardFocusOwnerPid(ax, factTimeout) == pid; };
    inputs.focusedWindowChangedSinceCommand = [this, &focus, pid] {
        // No settle window means no Command is waiting for the focus to move. A window that cannot
        // be read counts as unchanged too.
        if (!settleWindow_) {
            return false;
        }
        const std::optional<platform::AXElement> window = focus.focusedWindow(pid, factTimeout);
        return window && !(*window == *settleWindow_);
    };
    inputs.focus = [&focus, pid] { return focus.snapshot(pid, factTimeout); };
    // Whether the self-check turned a send off is decided now, not when the fact is read.
    const auto composeFacts = [this, &focus, pid](Command send, ComposeTies* ties) {
        const std::optional<SelfCheckReport>& report = selfCheck_->report();
        const bool turnedOff = report && report->problem(send);
        return [&focus, &clock = ports_.clock, &mailState = ports_.mailState, pid, ties,
                turnedOff]() -> std::optional<ComposeWindowFacts> {
            if (turnedOff) {
                return std::nullopt;
            }
            // The budget starts when the gate asks, not when the inputs are built: 0.3 seconds for
            // all reads together and 0.05 for a single one.
            return factsOrNone([&] {
                return focus.makeComposeWindowFacts(
                    pid, AXBudget::starting(clock, composeFactsBudget, factTimeout, composeFactsFloor),
                    mailState, ties);
            });
        };
    };
    inputs.composeWindow = composeFacts(Command::send, nullptr);
    // Unlike the plain send above, this one passes the ties along, so its facts can take them into
    // account.
    inputs.sendAndArchiveWindow = composeFacts(Command::sendAndArchive, ties_.get());
    inputs.snippetWindow = [&focus, &clock = ports_.clock, pid] {
        return factsOrNone([&]() -> std::optional<ComposeWindowFacts> {
            const std::optional<MailFocus::SnippetWindow> window = focus.snippetFacts(
                pid, AXBudget::starting(clock, composeFactsBudget, factTimeout, composeFactsFloor));
            return window ? std::optional(window->facts) : std::nullopt;
        });
    };
    inputs.messagesShown = [&focus, pid] {
        return focus.readingPaneMessageCount(pid, factTimeout, messagesShownBudget);
    };
    // No value means the count could not be learned, which differs from a count of 0 for an empty
    // selection.
    inputs.selectedMessageCount = [&ax, &focus, pid]() -> std::optional<int> {
        const std::optional<platform::AXElement> window = focus.focusedWindow(pid, factTimeout);
        if (!window) {
            return std::nullopt;
        }
        const MailFocus::ListSearch search =
            focus.messageListSearch(*window, factTimeout, true, selectionSearchBudget);
        const auto* found = std::get_if<MailFocus::Found>(&search);
        if (!found) {
            return std::nullopt;
        }
        // Set on the list itself, so the count read next cannot hold up the key-down longer than
        // 0.05 seconds.
        ax.setMessagingTimeout(found->list, factTimeout.inSecondsFloat());
        const platform::AXAnswer<std::int64_t> count = ax.attributeValueCount(found->list, "AXSelectedRows");
        if (count.error != platform::AXErrorCode::success) {
            return std::nullopt;
        }
        // Bounded before the narrowing cast: -1 becomes 0, and 3000000000 becomes the largest int
        // instead of overflowing.
        return static_cast<int>(std::clamp<std::int64_t>(count.value, 0, std::numeric_limits<int>::max()));
    };
    return inputs;
}

// Acts on the verdict and answers whether the key is swallowed. A verdict that matches no branch
// lets the key through, unless it is `Swallow`.
bool MailEngine::carryOutVerdict(const GateVerdict& verdict, std::int32_t pid) {
    if (const auto* dismiss = std::get_if<GateVerdict::DismissHelp>(&verdict.value)) {
        // The delegate is called on a later turn, so its work on the overlay does not delay the
        // answer to the event. `reachesMail` is the opposite of what is returned here.
        mainQueue_->async([weak = weak_from_this(), keyCode = dismiss->keyCode,
                           reachesMail = !dismiss->consume] {
            const std::shared_ptr<MailEngine> engine = weak.lock();
            const std::shared_ptr<MailEngineDelegate> delegate = engine ? engine->delegate_.lock() : nullptr;
            if (delegate) {
                delegate->engineHelpTookKey(*engine, keyCode, reachesMail);
            }
        });
        return dismiss->consume;
    }
    if (const auto* execute = std::get_if<GateVerdict::Execute>(&verdict.value)) {
        run(execute->command, execute->context, execute->ticket.keys, pid, execute->ticket);
        return true;
    }
    if (const auto* enqueue = std::get_if<GateVerdict::Enqueue>(&verdict.value)) {
        // Kept with the pid of this moment; `startNext` finds the entry by the ticket's id, and
        // `runQueued` refuses it if Mail's pid has changed by then.
        queuedKeys_[enqueue->ticket.id] = QueuedKeys{enqueue->ticket.keys, pid};
        return true;
    }
    if (const auto* palette = std::get_if<GateVerdict::OpenPalette>(&verdict.value)) {
        workers_.presentPalette(*this, palette->context, pid);
        return true;
    }
    if (std::holds_alternative<GateVerdict::OpenSnippetPicker>(verdict.value)) {
        workers_.presentSnippetPicker(*this, pid);
        return true;
    }
    return std::holds_alternative<GateVerdict::Swallow>(verdict.value);
}

void MailEngine::notePrefix(std::optional<std::int32_t> pid) {
    requireMainQueue("MailEngine::notePrefix");
    const std::optional<PendingPrefix> prefix = gate_.pendingPrefix();
    // Only a change goes further, so neither a report nor a timer is repeated for the same prefix.
    if (prefix == reportedPrefix_) {
        return;
    }
    reportedPrefix_ = prefix;
    reportPrefix(prefix, pid);
    if (prefix) {
        // With a deadline at 12.0 seconds of uptime and 11.4 now, the wait is 0.6, and with the
        // delay added the timer fires after 0.61. A deadline already past gives 0.01. The small
        // delay puts the look behind the deadline, when the gate can have dropped the prefix.
        const Duration wait =
            Duration::seconds(std::max(prefix->deadline - ports_.clock.uptime().seconds(), 0.0));
        mainQueue_->asyncAfter(wait + prefixWithdrawalDelay, [weak = weak_from_this()] {
            if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                // The gate is asked again, not told: if a newer prefix was reported meanwhile,
                // this older timer finds no change and leaves its legend alone.
                engine->notePrefix(std::nullopt);
            }
        });
    }
}

// The window's frame is read on the later turn, outside the key-down. Without a prefix the report
// stays empty and no frame is read, so the withdrawal can do without a pid.
void MailEngine::reportPrefix(const std::optional<PendingPrefix>& prefix, std::optional<std::int32_t> pid) {
    mainQueue_->async([weak = weak_from_this(), prefix, pid] {
        const std::shared_ptr<MailEngine> engine = weak.lock();
        if (!engine) {
            return;
        }
        std::optional<PrefixReport> report;
        if (prefix) {
            const std::optional<platform::AXRect> frame =
                pid ? engine->screenFrame(engine->frontWindowFrame(*pid)) : std::nullopt;
            report = PrefixReport{prefix->key, Duration::seconds(prefix->timeout), frame};
        }
        if (const std::shared_ptr<MailEngineDelegate> delegate = engine->delegate_.lock()) {
            delegate->enginePrefixDidChange(*engine, report);
        }
    });
}

} // namespace kestrova
