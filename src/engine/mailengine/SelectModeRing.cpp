/*
 * Keeps a watch on Mail's message list and the ring's frame in step with the key gate's Select
 * Mode. `sync` is the entry point: it starts or stops the watch and asks for a frame, and from
 * then on the timer and the watcher's events ask again. Reads of Mail run on the actions queue and
 * their results come back to the main queue. There the owner is locked before a member is touched,
 * and the gate is asked again, since the session may have ended meanwhile. `setWorkflows` has to
 * come first, because without actions and a watcher no watch starts.
 */
#include "engine/mailengine/SelectModeRing.hpp"

#include "core/commands/CommandContextRules.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/SelectModeActions.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/SerialQueue.hpp"

namespace kestrova {

namespace {

constexpr Duration watchTimeout = Duration::seconds(0.5);
constexpr Duration quickListSearch = Duration::seconds(0.15);
constexpr Duration fullListSearch = Duration::seconds(1.0);
constexpr Duration ringInterval = Duration::seconds(0.5);
constexpr Duration focusCheckDelay = Duration::seconds(0.05);
constexpr Duration focusCheckTimeout = Duration::seconds(0.25);
constexpr Duration focusCheckBudget = Duration::seconds(0.5);

// Searches at most twice: 0.15 s in the quick form, then up to 1 s in the full form only when the
// first found no list. Nothing comes back when both fail.
std::optional<platform::AXElement> messageList(MailFocus& focus, const platform::AXElement& window) {
    MailFocus::ListSearch search = focus.messageListSearch(window, watchTimeout, true, quickListSearch);
    if (!std::holds_alternative<MailFocus::Found>(search)) {
        search = focus.messageListSearch(window, watchTimeout, false, fullListSearch);
    }
    const auto* found = std::get_if<MailFocus::Found>(&search);
    return found ? std::optional(found->list) : std::nullopt;
}

// A missing attribute, a value that is not an element and a failed read all give nothing. The
// watch can do without this window, so none of them stops its set-up.
std::optional<platform::AXElement> focusedWindowOf(platform::Accessibility& ax,
                                                   const platform::AXElement& app) {
    try {
        const auto value = AX::attribute(ax, app, "AXFocusedWindow");
        const platform::AXElement* window = value ? value->as<platform::AXElement>() : nullptr;
        return window ? std::optional(*window) : std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

} // namespace

SelectModeRing::SelectModeRing(Context context) : context_(std::move(context)) {}

// The old watcher is stopped before it is replaced, which also outdates a set-up still under way
// for it. `watcher` must not be null, as it is used at once.
void SelectModeRing::setWorkflows(std::shared_ptr<SelectModeActions> actions,
                                  std::shared_ptr<SelectModeWatcher> watcher) {
    stopWatch();
    actions_ = std::move(actions);
    watcher_ = std::move(watcher);
    watcher_->setOnEvent([this, owner = context_.owner](SelectModeWatcher::Event event) {
        if (const std::shared_ptr<const void> alive = owner.lock()) {
            this->event(event);
        }
    });
}

void SelectModeRing::sync() {
    const std::optional<std::int32_t> mailPid = context_.mailPid();
    if (context_.gate.selectMode() && mailPid) {
        // A watch already attached to this pid is kept, so repeated calls during a session do not
        // set it up again.
        if (watcher_ && watcher_->pid() != mailPid) {
            startWatch(*mailPid);
        }
        refresh();
        return;
    }
    // When only Mail's pid is missing and the gate is still in Select Mode, the watch stays and
    // just the ring goes.
    if (!context_.gate.isInSelectMode()) {
        stopWatch();
    }
    withdraw();
}

void SelectModeRing::startWatch(std::int32_t pid) {
    stopWatch();
    if (!watcher_ || !actions_) {
        return;
    }
    // Taken after `stopWatch` has raised the count, so the number belongs to this set-up. From 4
    // it becomes 5; a later stop makes it 6, and `attachWatch` then drops the set-up that carries
    // 5.
    const std::int64_t generation = watchGeneration_;
    // The job carries its own copies of the shared parts, so no member is read off the main queue;
    // `this` is used only after the owner is locked there.
    context_.actionQueue->async([this, owner = context_.owner, main = context_.mainQueue, &ax = context_.ax,
                                 focus = context_.focus, watcher = watcher_, selectActions = actions_, pid,
                                 generation] {
        const platform::AXElement app = ax.createApplication(pid);
        ax.setMessagingTimeout(app, watchTimeout.inSecondsFloat());
        const std::optional<platform::AXElement> window = focus->focusedWindow(pid, watchTimeout);
        const std::optional<platform::AXElement> list = window ? messageList(*focus, *window) : std::nullopt;
        // Giving up here leaves the watcher unattached, so its pid still differs from Mail's and
        // the next `sync` tries again.
        if (!list) {
            return;
        }
        std::shared_ptr<platform::AXObserver> observer = watcher->makeObserver(pid);
        if (!observer) {
            return;
        }
        watcher->registerTargets(observer,
                                 {app, *list, focusedWindowOf(ax, app), selectActions->scrollBar(*list)});
        main->async([this, owner, observer, pid, generation] {
            if (const std::shared_ptr<const void> alive = owner.lock()) {
                attachWatch(observer, pid, generation);
            }
        });
    });
}

void SelectModeRing::attachWatch(std::shared_ptr<platform::AXObserver> observer, std::int32_t pid,
                                 std::int64_t generation) {
    // The count catches a watch stopped or restarted during the set-up; the gate catches a session
    // that ended before `sync` could stop the watch.
    if (generation != watchGeneration_ || !context_.gate.selectMode()) {
        return;
    }
    watcher_->attach(std::move(observer), pid);
    // The timer rereads the frame every half second, so the ring also follows movement that no
    // event reports.
    timer_ = context_.mainQueue->scheduleRepeating(ringInterval, Duration(), [this, owner = context_.owner] {
        if (const std::shared_ptr<const void> alive = owner.lock()) {
            refresh();
        }
    });
}

void SelectModeRing::stopWatch() {
    // Raised even when nothing is attached, because a set-up may still be waiting on the actions
    // queue.
    ++watchGeneration_;
    if (watcher_) {
        watcher_->stop();
    }
    timer_.reset();
}

void SelectModeRing::event(SelectModeWatcher::Event event) {
    // The watcher has a pid only while attached, so an event that arrives after a stop is ignored.
    const std::optional<std::int32_t> pid = watcher_ ? watcher_->pid() : std::nullopt;
    if (!context_.gate.selectMode() || !pid) {
        return;
    }
    switch (event) {
    case SelectModeWatcher::Event::click:
        context_.gate.endSelectMode();
        return;
    case SelectModeWatcher::Event::selectionChanged:
        context_.actionQueue->async(
            [this, owner = context_.owner, main = context_.mainQueue, selectActions = actions_, pid] {
                const std::optional<std::set<int>> selected = selectActions->selectedIndexes(*pid);
                main->async([this, owner, selected] {
                    const std::shared_ptr<const void> alive = owner.lock();
                    const std::optional<SelectMode> mode = alive ? context_.gate.selectMode() : std::nullopt;
                    // The mode is fetched again here because the session may have moved on during
                    // the read. An unreadable selection ends nothing.
                    if (mode && selected && mode->isChangedElsewhere(*selected)) {
                        context_.gate.endSelectMode();
                    }
                });
            });
        return;
    case SelectModeWatcher::Event::focusChanged:
        // Each change is looked at on its own: a later one must not hide an earlier move away.
        context_.actionQueue->asyncAfter(
            focusCheckDelay,
            [this, owner = context_.owner, main = context_.mainQueue, focus = context_.focus, pid] {
                const std::optional<CommandContext> context = CommandContextClassifier::classify(
                    focus->snapshot(*pid, focusCheckTimeout, focusCheckBudget));
                main->async([this, owner, context] {
                    const std::shared_ptr<const void> alive = owner.lock();
                    // An empty context also differs from the message list, so a focus that cannot
                    // be classified ends the session.
                    if (alive && context_.gate.selectMode() && context != CommandContext::messageList) {
                        context_.gate.endSelectMode();
                    }
                });
            });
        return;
    case SelectModeWatcher::Event::layoutChanged:
        refresh();
        return;
    }
}

void SelectModeRing::refresh() {
    const std::optional<SelectMode> mode = context_.gate.selectMode();
    const std::optional<std::int32_t> mailPid = context_.mailPid();
    if (!mode || !mailPid || !context_.mailIsFrontmost() || !actions_) {
        withdraw();
        return;
    }
    // However many requests arrive during a read, they set one flag and lead to one more read.
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    context_.actionQueue->async([this, owner = context_.owner, main = context_.mainQueue,
                                 selectActions = actions_, ring = mode->ring, pid = *mailPid] {
        const std::optional<platform::AXRect> frame = selectActions->ringFrame(ring, pid);
        main->async([this, owner, ring, frame] {
            if (const std::shared_ptr<const void> alive = owner.lock()) {
                frameRead(ring, frame);
            }
        });
    });
}

void SelectModeRing::frameRead(int ring, const std::optional<platform::AXRect>& frame) {
    // Cleared first, or the `refresh` below would take this finished read for one under way and
    // never start another.
    refreshing_ = false;
    const std::optional<SelectMode> mode = context_.gate.selectMode();
    // A frame read for a row the ring has left since is not shown; the follow-up reads the new row.
    if (mode && mode->ring == ring && context_.mailIsFrontmost()) {
        // A row without a frame, such as one scrolled out of sight, takes the ring away.
        show(frame ? context_.screenFrame(frame) : std::nullopt);
    }
    // If the ring went from row 3 to row 4 during the read and a refresh was asked for, row 3's
    // frame is dropped above and row 4 is read now.
    if (refreshAgain_) {
        refreshAgain_ = false;
        refresh();
    }
}

void SelectModeRing::show(const std::optional<platform::AXRect>& frame) {
    if (frame == frame_) {
        return;
    }
    // Stored before the callback runs, so `frame()` already gives the new value inside it.
    frame_ = frame;
    context_.ringChanged(frame_);
}

void SelectModeRing::withdraw() {
    if (frame_) {
        show(std::nullopt);
    }
}

} // namespace kestrova
