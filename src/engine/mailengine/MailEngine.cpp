/*
 * Brings the engine up, wires its parts to one another and shuts it down again, all on the main
 * thread. Building has two phases: the constructor makes what needs no reference to the engine,
 * then the parts and workspace observers are made once a shared pointer owns it. From then on
 * workspace notices update which process counts as Mail, while the parts call back through lambdas
 * to start Commands, complete them or reach the delegate. Starting, stopping and switching the
 * settings on or off all pass through one reset of the key state, whose epoch counter lets a
 * picker session tell that it was opened before the reset.
 */
#include "engine/mailengine/MailEngine.hpp"

#include "engine/actions/MailActions.hpp"
#include "engine/actions/SendAndArchiveWork.hpp"
#include "engine/events/EventTap.hpp"
#include "engine/keyboard/KeyboardAccessibility.hpp"
#include "engine/keyboard/LayoutScanner.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/ListWatch.hpp"
#include "engine/mail/MailAccess.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"
#include "engine/mailengine/PalettePick.hpp"
#include "engine/mailengine/PickerServices.hpp"
#include "engine/mailengine/PickerSessions.hpp"
#include "engine/mailengine/SelectModeRing.hpp"
#include "engine/mailengine/SelfCheckScheduler.hpp"
#include "engine/mailengine/SnippetPick.hpp"
#include "engine/mailengine/TieWatch.hpp"
#include "engine/mailengine/UnsubscribeBlockRun.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/Dispatch.hpp"
#include "platform/dispatch/MainThreadCheck.hpp"
#include "platform/events/EventServices.hpp"
#include "platform/events/WindowListEntry.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cassert>
#include <utility>

namespace kestrova {

// Weak references come from weak_from_this, which yields an empty pointer until a shared_ptr owns
// the object. So connecting is a second step here and cannot move into the constructor.
std::shared_ptr<MailEngine> MailEngine::make(Ports ports, std::shared_ptr<PickerPresenting> pickers,
                                             std::shared_ptr<ReplyWorkflows> replyWorkflows) {
    // No engine exists yet to ask, so the check goes to the main queue of the ports.
    platform::requireMainThread(*ports.dispatch.mainQueue(), "MailEngine::make");
    std::shared_ptr<MailEngine> engine(new MailEngine(ports, std::move(pickers), std::move(replyWorkflows)));
    engine->connect();
    return engine;
}

// Members are initialised in the order the class declares them, and several lean on earlier ones:
// the keymap on the default settings, the layout and accessibility parts on mainQueue_, and the
// fallback reply workflows on ports_ and focus_. Reordering the declarations can make one of them
// read a member that is not built yet.
MailEngine::MailEngine(Ports ports, std::shared_ptr<PickerPresenting> pickers,
                       std::shared_ptr<ReplyWorkflows> replyWorkflows)
    : ports_(ports), mainQueue_(ports.dispatch.mainQueue()), workers_(defaultWorkers()),
      effectiveKeymap_(std::make_shared<const EffectiveKeymap>(settings_.effectiveKeymap())),
      layout_(std::make_unique<LayoutScanner>(ports.layouts, mainQueue_)),
      accessibility_(std::make_unique<KeyboardAccessibility>(ports.workspace, ports.hid, mainQueue_)),
      focus_(std::make_shared<MailFocus>(ports.ax, ports.clock)), ties_(std::make_shared<ComposeTies>()),
      replyWorkflows_(replyWorkflows ? std::move(replyWorkflows)
                                     : std::make_shared<SendAndArchiveWork>(mailAccess(), *focus_)),
      pickers_(std::move(pickers)), pickQueue_(ports.dispatch.makeSerialQueue(
                                        "Kestrova.picks", platform::QualityOfService::userInteractive)),
      selfCheckQueue_(
          ports.dispatch.makeSerialQueue("Kestrova.selfCheck", platform::QualityOfService::utility)),
      gate_([&clock = ports.clock] { return clock.uptime().seconds(); }),
      actionQueue_(
          ports.dispatch.makeSerialQueue("Kestrova.actions", platform::QualityOfService::userInteractive)) {
    // Set through the system-wide element, the time-out becomes the default for the whole process,
    // so a Mail that hangs holds up an Accessibility call for about half a second and not for the
    // system's longer default.
    ports_.ax.setMessagingTimeout(ports_.ax.createSystemWide(), defaultMessagingTimeout.inSecondsFloat());
}

// Runs once, from make. The order matters: the observers and the first frontmost update can reach
// the parts, so those are made first.
void MailEngine::connect() {
    makeParts();
    const std::weak_ptr<MailEngine> weak = weak_from_this();
    // The gate can report a change in the middle of one of its own calls. Queuing the sync lets
    // that call finish before the worker looks at the engine, and the weak pointer lets a late
    // turn do nothing once the engine is gone.
    gate_.setOnSelectModeChange([weak, main = mainQueue_] {
        main->async([weak] {
            if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                engine->workers_.syncSelectMode(*engine);
            }
        });
    });
    // Notices tell only of later changes, so the present frontmost application is read once by
    // hand. Without it, Mail already in front would go unnoticed until the next activation.
    updateFrontmost(ports_.workspace.frontmostApplication());
    using platform::ApplicationNotice;
    using platform::RunningApplication;
    // Activations are not filtered for Mail: that of another application is what clears
    // mailIsFrontmost_.
    activationObserver_ = ports_.workspace.observe(
        ApplicationNotice::activated, mainQueue_, [weak](const RunningApplication& application) {
            if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                engine->updateFrontmost(application);
            }
        });
    launchObservers_.push_back(ports_.workspace.observe(
        ApplicationNotice::launched, mainQueue_, [weak](const RunningApplication& application) {
            if (const std::shared_ptr<MailEngine> engine = weak.lock(); engine && isMail(application)) {
                engine->mailLaunched(application);
            }
        }));
    // Unlike launches, terminations are passed on for every application, because the picker
    // sessions are told of any process that ends.
    launchObservers_.push_back(ports_.workspace.observe(
        ApplicationNotice::terminated, mainQueue_, [weak](const RunningApplication& application) {
            if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                engine->applicationTerminated(application);
            }
        }));
}

// The lambdas hold the engine by plain pointer, since a shared one would form a cycle with the
// parts it owns. The weak owner, typed as const void, lets a part test whether the engine still
// lives without knowing its type.
void MailEngine::makeParts() {
    const std::weak_ptr<const void> owner = weak_from_this();
    // The parts call back only on the main queue and only while the engine lives.
    const auto screenFrame = [this](const std::optional<platform::AXRect>& frame) {
        return this->screenFrame(frame);
    };
    const auto complete = [this](const CommandTicket& ticket, const CommandCompletion& completion) {
        this->complete(ticket, completion);
    };
    // The initialisers follow the field order of the context. The epoch callback refuses a session
    // from before a reset: one opened at epoch 4 no longer matches once resetKeyState has moved
    // the counter to 5, and switching the settings off refuses it as well.
    pickerSessions_ = std::make_unique<PickerSessions>(PickerSessions::Context{
        ports_.ax, ports_.clock, gate_, pickers_, focus_, mainQueue_, pickQueue_, actionQueue_, owner,
        [&mailState = ports_.mailState, loading = ports_.mailStrings](std::int32_t pid) {
            return mailState.strings(pid, loading);
        },
        [this](std::int32_t pid) { return this->screenFrame(frontWindowFrame(pid)); },
        [this](Command command, CommandContext context) { return listWatchPlan(command, context, false); },
        [this] { return actions(); }, [this] { return listWatch(); },
        [this](std::int64_t epoch) { return epoch == resetEpoch_ && settings_.isEnabled; },
        [this](Command command, CommandContext context, const std::string& key, std::int32_t pid,
               std::optional<PalettePick> palettePick, std::optional<SnippetPick> snippetPick) {
            // A pick needs a ticket from the gate like a typed Command. When the gate grants none,
            // the pick is dropped and nothing runs.
            if (const std::optional<CommandTicket> ticket = gate_.begin(command, context, key)) {
                run(command, context, key, pid, *ticket, std::move(palettePick), std::move(snippetPick));
            }
        },
        complete});
    // The ring asks for the pid and for frontmost separately, because mailPid_ keeps its value
    // while another application is in front.
    selectModeRing_ = std::make_unique<SelectModeRing>(SelectModeRing::Context{
        ports_.ax, gate_, focus_, mainQueue_, actionQueue_, owner, [this] { return mailPid_; },
        [this] { return mailIsFrontmost_; }, screenFrame,
        [this](const std::optional<platform::AXRect>& frame) {
            if (const std::shared_ptr<MailEngineDelegate> delegate = this->delegate()) {
                delegate->engineSelectModeRingDidChange(*this, frame);
            }
        }});
    selfCheck_ = std::make_unique<SelfCheckScheduler>(SelfCheckScheduler::Context{
        ports_.ax, ports_.clock, ports_.workspace, ports_.files, ports_.system, ports_.mailState, mainQueue_,
        selfCheckQueue_, owner, [this](const SelfCheckReport& report) {
            if (const std::shared_ptr<MailEngineDelegate> delegate = this->delegate()) {
                delegate->engineDidFinishSelfCheck(*this, report);
            }
        }});
    unsubscribeBlock_ = std::make_unique<UnsubscribeBlockRun>(UnsubscribeBlockRun::Context{
        ports_.clock, ports_.workspace, actionQueue_, owner, screenFrame,
        [this](const UnsubscribeBlock::Confirmation& confirmation, std::function<void(bool)> answered) {
            const std::shared_ptr<MailEngineDelegate> delegate = this->delegate();
            // False means that nobody was asked and that the answer callback will not be called.
            // True means that the delegate now holds the callback and the run waits for its
            // answer.
            if (!delegate) {
                return false;
            }
            delegate->engineConfirm(*this, confirmation, std::move(answered));
            return true;
        },
        complete});
}

const std::optional<SelfCheckReport>& MailEngine::selfCheckReport() const {
    requireMainQueue("MailEngine::selfCheckReport");
    return selfCheck_->report();
}

// Setting no report makes the next start that installs the tap schedule a self-check again, if
// Mail is running.
void MailEngine::setSelfCheckReport(std::optional<SelfCheckReport> report) {
    requireMainQueue("MailEngine::setSelfCheckReport");
    selfCheck_->setReport(std::move(report));
}

void MailEngine::setSelectModeWorkflows(std::shared_ptr<SelectModeActions> actions,
                                        std::shared_ptr<SelectModeWatcher> watcher) {
    requireMainQueue("MailEngine::setSelectModeWorkflows");
    selectModeRing_->setWorkflows(actions, std::move(watcher));
    // The step shares ownership of the actions, so they stay alive as long as the worker is in
    // place. They are dereferenced at each step and must not be null.
    workers_.selectModeStep = [actions](const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
        carryOutSelectStep(*actions, engine, run);
    };
}

void MailEngine::setUnsubscribeBlockWork(UnsubscribeBlockWorkMaker makeWork) {
    requireMainQueue("MailEngine::setUnsubscribeBlockWork");
    workers_.unsubscribeBlock = unsubscribeBlock_->worker(std::move(makeWork));
}

void MailEngine::setPickerServices(PickerServices services) {
    requireMainQueue("MailEngine::setPickerServices");
    pickerSessions_->setServices(std::move(services));
}

// The current reset epoch goes along, so that a reset between this call and the later opening or
// pick can be noticed.
void MailEngine::presentPalette(CommandContext context, std::int32_t pid) {
    requireMainQueue("MailEngine::presentPalette");
    pickerSessions_->presentPalette(
        context, pid, effectiveKeymap_->chord(ChordAction::commandPalette).label(), resetEpoch_);
}

void MailEngine::presentSnippetPicker(std::int32_t pid) {
    requireMainQueue("MailEngine::presentSnippetPicker");
    pickerSessions_->presentSnippetPicker(pid, effectiveKeymap_->chord(ChordAction::snippetPicker).label(),
                                          resetEpoch_);
}

void MailEngine::requireMainQueue(const char* method) const {
    platform::requireMainThread(*mainQueue_, method);
}

bool MailEngine::isTapInstalled() const {
    requireMainQueue("MailEngine::isTapInstalled");
    return tap_ && tap_->isInstalled();
}

// The last strong reference must be let go on the main thread, or the check stops the program.
MailEngine::~MailEngine() {
    requireMainQueue("MailEngine::~MailEngine");
    activationObserver_.cancel();
    for (platform::Subscription& observer : launchObservers_) {
        observer.cancel();
    }
    if (tap_) {
        tap_->uninstall();
    }
}

// The old record is kept for two separate comparisons. Changed keys rebuild the keymap, while only
// a flip of isEnabled resets the key state. With isEnabled unchanged, a waiting prefix and queued
// Commands survive even a new keymap.
void MailEngine::setSettings(KestrovaSettings settings) {
    requireMainQueue("MailEngine::setSettings");
    const KestrovaSettings old = std::exchange(settings_, std::move(settings));
    if (!settings_.sameKeys(old)) {
        // A new object replaces the keymap and the old one is not edited, so a holder of the
        // earlier pointer keeps a consistent map.
        effectiveKeymap_ = std::make_shared<const EffectiveKeymap>(settings_.effectiveKeymap());
        layout_->setKeymapCharacters(effectiveKeymap_->characters());
    }
    if (settings_.isEnabled == old.isEnabled) {
        return;
    }
    if (!settings_.isEnabled) {
        deactivate();
    }
    // Reached in both directions: switching off closes the pickers first, and switching on starts
    // with no keys left from before.
    resetKeyState();
}

bool MailEngine::start() {
    requireMainQueue("MailEngine::start");
    if (!ports_.ax.isProcessTrusted(false)) {
        return false;
    }
    // A repeated start returns here and leaves the prefix, the queue and the epoch untouched.
    if (tap_ && tap_->isInstalled()) {
        return true;
    }
    const std::weak_ptr<MailEngine> weak = weak_from_this();
    // The tap object outlives stop, so a later start installs the same one again.
    if (!tap_) {
        tap_ = std::make_unique<EventTap>(
            ports_.events, [weak](platform::EventType type, platform::EventRef event) -> platform::EventRef {
                const std::shared_ptr<MailEngine> engine = weak.lock();
                // Once the engine is gone, events pass through unchanged, so typing is not
                // swallowed.
                return engine ? engine->handle(type, event) : event;
            });
    }
    // Key events may have gone by while the tap was disabled, so what the gate remembers of held
    // keys can be stale. This is narrower than resetKeyState: the epoch, queuedKeys_ and
    // settleWindow_ stay as they are.
    tap_->setOnReenabled([weak] {
        if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
            engine->gate_.resetKeys();
            engine->notePrefix(std::nullopt);
        }
    });
    resetKeyState();
    // Mail may have been running before the engine, in which case no launch notice comes to
    // schedule the check. An existing report is kept.
    if (!selfCheck_->report()) {
        const std::vector<platform::RunningApplication> mails =
            ports_.workspace.runningApplications(std::string(mailBundleIdentifier));
        if (!mails.empty()) {
            workers_.scheduleSelfCheck(*this, mails.front(), Duration(), 1);
        }
    }
    return tap_->install();
}

// The tap goes first, so no further key event can build up state after the reset. The delegate is
// told even if no tap was ever installed.
void MailEngine::stop() {
    requireMainQueue("MailEngine::stop");
    if (tap_) {
        tap_->uninstall();
    }
    deactivate();
    resetKeyState();
}

void MailEngine::deactivate() {
    pickerSessions_->dismiss();
    if (const std::shared_ptr<MailEngineDelegate> delegate = delegate_.lock()) {
        delegate->engineDidDeactivate(*this);
    }
}

void MailEngine::resetKeyState() {
    requireMainQueue("MailEngine::resetKeyState");
    // Raised before anything is cleared, so whatever compares an epoch captured earlier finds it
    // out of date.
    ++resetEpoch_;
    gate_.reset();
    settleWindow_.reset();
    if (focusedWindowWatch_) {
        endFocusedWindowWatch(focusedWindowWatch_->first);
    }
    // These keys accompany the Commands queued in the gate, so they go whenever the gate is reset.
    queuedKeys_.clear();
    keysHeldForKeyboard_.clear();
    // Comes after the gate's reset, because it brings the legend in line with the prefix the gate
    // then holds.
    notePrefix(std::nullopt);
}

bool MailEngine::isMail(const platform::RunningApplication& application) {
    return application.bundleIdentifier == mailBundleIdentifier;
}

// Mail's last pid is kept when it loses the front: with Mail as 501, activating another
// application leaves 501 and sets only the flag to false. No application at all counts as not
// Mail.
void MailEngine::updateFrontmost(const std::optional<platform::RunningApplication>& application) {
    requireMainQueue("MailEngine::updateFrontmost");
    if (application && isMail(*application)) {
        mailIsFrontmost_ = true;
        mailPid_ = application->pid;
    } else {
        mailIsFrontmost_ = false;
    }
    if (gate_.selectMode()) {
        workers_.refreshRing(*this);
    }
}

// Strings and report belong to the earlier process, so both are dropped before the new check. The
// two seconds give Mail time to come up.
void MailEngine::mailLaunched(const platform::RunningApplication& application) {
    ports_.mailState.forget();
    selfCheck_->setReport(std::nullopt);
    workers_.scheduleSelfCheck(*this, application, Duration::seconds(2), 1);
}

void MailEngine::applicationTerminated(const platform::RunningApplication& application) {
    if (isMail(application)) {
        ports_.mailState.forget();
        gate_.endSelectMode();
    }
    pickerSessions_->processTerminated(application.pid);
}

// The system lists windows from front to back, so the first match is the frontmost. For pid 501,
// the entries (501, layer 25), (300, layer 0), (501, layer 0) give the third: the first is not on
// the normal layer and the second has another owner.
std::optional<platform::AXRect> MailEngine::frontWindowFrame(std::int32_t pid) const {
    requireMainQueue("MailEngine::frontWindowFrame");
    using namespace platform::WindowListEntry;
    const std::optional<PropertyList::Array> windows = ports_.events.windowList(onScreenWindowsOnly, 0);
    if (!windows) {
        return std::nullopt;
    }
    for (const PropertyList& window : *windows) {
        if (ownerPid(window) != pid || layer(window) != 0) {
            continue;
        }
        // A window whose bounds cannot be read is passed over, and the search goes on to the next
        // one behind it.
        if (const std::optional<platform::AXRect> frame = bounds(window)) {
            return frame;
        }
    }
    return std::nullopt;
}

// The screens are read anew at each call, so a changed display arrangement counts at once. An
// absent frame stays absent.
std::optional<platform::AXRect> MailEngine::screenFrame(const std::optional<platform::AXRect>& frame) const {
    assert(mainQueue_->isMainThread() && "screens are read on the main thread only");
    if (!frame) {
        return std::nullopt;
    }
    return ListNavigation::cocoaFrame(*frame, ports_.workspace.screens());
}

// The main-thread check is what lets the first use create the object without a lock. Callers that
// take the shared pointer into a worker keep the object alive there.
const std::shared_ptr<MailActions>& MailEngine::actions() {
    requireMainQueue("MailEngine::actions");
    if (!actions_) {
        actions_ = std::make_shared<MailActions>(MailActions::Services{
            mailAccess(), ports_.events, ports_.workspace, *focus_, *ties_, *replyWorkflows_});
    }
    return actions_;
}

const std::shared_ptr<ListWatch>& MailEngine::listWatch() {
    requireMainQueue("MailEngine::listWatch");
    if (!listWatch_) {
        listWatch_ = std::make_shared<ListWatch>(*focus_, mailAccess());
    }
    return listWatch_;
}

// Each call makes a new object, but all share ties_, so a tie noted by one run is there for later
// ones. The engine goes in weakly, so a run on the actions queue does not prolong its life.
std::shared_ptr<const TieWatch> MailEngine::tieWatch() const {
    return std::make_shared<const TieWatch>(TieWatch::Parts{ports_.ax, ports_.clock, ports_.mailState, focus_,
                                                            replyWorkflows_, ties_, actionQueue_,
                                                            weak_from_this()});
}

// The constructor calls this while later members are still unbuilt, so it may read nothing but
// ports_.
MailAccess MailEngine::mailAccess() const {
    return MailAccess{ports_.ax, ports_.clock, ports_.mailState, ports_.mailStrings};
}

} // namespace kestrova
