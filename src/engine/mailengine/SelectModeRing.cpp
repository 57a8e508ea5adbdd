#include "core/commands/CommandContextRules.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/mailengine/MailEngine.hpp"

namespace kestrova {

namespace {

constexpr float watchTimeout = 0.5f;
constexpr double quickListSearch = 0.15;
constexpr double fullListSearch = 1.0;
constexpr double ringInterval = 0.5;
constexpr double focusCheckDelay = 0.05;
constexpr float focusCheckTimeout = 0.25f;
constexpr double focusCheckBudget = 0.5;

SelectModeStepResult performStep(SelectModeActions& selectActions, const SelectModeStep& step,
                                 const std::optional<SelectMode>& mode, CommandContext context,
                                 std::int32_t pid) {
    if (step.isStart()) {
        return selectActions.start(context, pid);
    }
    if (!mode) {
        return {SelectModeUpdate::off(), ActionResult::fails(FailureReason::selectModeEnded)};
    }
    if (const std::optional<int> by = step.ringStep()) {
        return selectActions.moveRing(*mode, *by, pid);
    }
    if (std::holds_alternative<SelectModeStep::Toggle>(step.value)) {
        return selectActions.toggle(*mode, pid);
    }
    return selectActions.open(*mode, pid);
}

std::optional<platform::AXElement> messageList(MailFocus& focus, const platform::AXElement& window) {
    MailFocus::ListSearch search = focus.messageListSearch(window, watchTimeout, true, quickListSearch);
    if (!std::holds_alternative<MailFocus::Found>(search)) {
        search = focus.messageListSearch(window, watchTimeout, false, fullListSearch);
    }
    const auto* found = std::get_if<MailFocus::Found>(&search);
    return found ? std::optional(found->list) : std::nullopt;
}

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

void MailEngine::setSelectModeWorkflows(std::shared_ptr<SelectModeActions> actions,
                                        std::shared_ptr<SelectModeWatcher> watcher) {
    stopSelectWatch();
    selectActions_ = std::move(actions);
    selectWatcher_ = std::move(watcher);
    selectWatcher_->setOnEvent([weak = weak_from_this()](SelectModeWatcher::Event event) {
        if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
            engine->selectModeEvent(event);
        }
    });
    workers_.selectModeStep = [selectActions = selectActions_](const std::weak_ptr<MailEngine>& engine,
                                                               const CommandRun& run) {
        carryOutSelectStep(*selectActions, engine, run);
    };
}

void MailEngine::carryOutSelectStep(SelectModeActions& selectActions, const std::weak_ptr<MailEngine>& engine,
                                    const CommandRun& run) {
    if (run.isCancelled()) {
        return;
    }
    const SelectModeStepResult step =
        performStep(selectActions, *run.ticket.selectModeStep, run.selectModeState, run.context, run.pid);
    // The frame places a failure's toast; a success shows none that needs it.
    const std::optional<platform::AXRect> frame =
        step.result.succeeded ? std::nullopt : run.actions->focusedWindowAXFrame(run.pid);
    finishOnMain(engine, run, [run, step, frame](MailEngine& engine) {
        const ActionResult& result = step.result;
        const CommandOutcome outcome{engine.ports().clock.wallDate(),
                                     run.key,
                                     run.command,
                                     run.context,
                                     result.succeeded,
                                     result.failure,
                                     engine.screenFrame(frame),
                                     result.success,
                                     ToastFacts{}};
        return CommandCompletion{result.succeeded, outcome, step.update, CommandCompletion::Settle::keep()};
    });
}

void MailEngine::syncSelectMode() {
    if (gate_.selectMode() && mailPid_) {
        if (selectWatcher_ && selectWatcher_->pid() != mailPid_) {
            startSelectWatch(*mailPid_);
        }
        refreshRing();
        return;
    }
    if (!gate_.isInSelectMode()) {
        stopSelectWatch();
    }
    withdrawRing();
}

void MailEngine::startSelectWatch(std::int32_t pid) {
    stopSelectWatch();
    if (!selectWatcher_ || !selectActions_) {
        return;
    }
    const std::int64_t generation = selectWatchGeneration_;
    actionQueue_->async([weak = weak_from_this(), main = mainQueue_, &ax = ports_.ax, focus = focus_,
                         watcher = selectWatcher_, selectActions = selectActions_, pid, generation] {
        const platform::AXElement app = ax.createApplication(pid);
        ax.setMessagingTimeout(app, watchTimeout);
        const std::optional<platform::AXElement> window = focus->focusedWindow(pid, watchTimeout);
        const std::optional<platform::AXElement> list = window ? messageList(*focus, *window) : std::nullopt;
        if (!list) {
            return;
        }
        std::shared_ptr<platform::AXObserver> observer = watcher->makeObserver(pid);
        if (!observer) {
            return;
        }
        watcher->registerTargets(observer,
                                 {app, *list, focusedWindowOf(ax, app), selectActions->scrollBar(*list)});
        main->async([weak, observer, pid, generation] {
            const std::shared_ptr<MailEngine> engine = weak.lock();
            if (engine) {
                engine->attachSelectWatch(observer, pid, generation);
            }
        });
    });
}

void MailEngine::attachSelectWatch(std::shared_ptr<platform::AXObserver> observer, std::int32_t pid,
                                   std::int64_t generation) {
    if (generation != selectWatchGeneration_ || !gate_.selectMode()) {
        return;
    }
    selectWatcher_->attach(std::move(observer), pid);
    ringTimer_ = mainQueue_->scheduleRepeating(ringInterval, 0, [weak = weak_from_this()] {
        if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
            engine->refreshRing();
        }
    });
}

void MailEngine::stopSelectWatch() {
    ++selectWatchGeneration_;
    if (selectWatcher_) {
        selectWatcher_->stop();
    }
    ringTimer_.reset();
}

void MailEngine::selectModeEvent(SelectModeWatcher::Event event) {
    const std::optional<std::int32_t> pid = selectWatcher_ ? selectWatcher_->pid() : std::nullopt;
    if (!gate_.selectMode() || !pid) {
        return;
    }
    switch (event) {
    case SelectModeWatcher::Event::click:
        gate_.endSelectMode();
        return;
    case SelectModeWatcher::Event::selectionChanged:
        actionQueue_->async(
            [weak = weak_from_this(), main = mainQueue_, selectActions = selectActions_, pid] {
                const std::optional<std::set<int>> selected = selectActions->selectedIndexes(*pid);
                main->async([weak, selected] {
                    const std::shared_ptr<MailEngine> engine = weak.lock();
                    const std::optional<SelectMode> mode = engine ? engine->gate_.selectMode() : std::nullopt;
                    if (mode && selected && mode->isChangedElsewhere(*selected)) {
                        engine->gate_.endSelectMode();
                    }
                });
            });
        return;
    case SelectModeWatcher::Event::focusChanged:
        // Each change is looked at on its own: a later one must not hide an earlier move away.
        actionQueue_->asyncAfter(
            focusCheckDelay, [weak = weak_from_this(), main = mainQueue_, focus = focus_, pid] {
                const std::optional<CommandContext> context = CommandContextClassifier::classify(
                    focus->snapshot(*pid, focusCheckTimeout, focusCheckBudget));
                main->async([weak, context] {
                    const std::shared_ptr<MailEngine> engine = weak.lock();
                    if (engine && engine->gate_.selectMode() && context != CommandContext::messageList) {
                        engine->gate_.endSelectMode();
                    }
                });
            });
        return;
    case SelectModeWatcher::Event::layoutChanged:
        refreshRing();
        return;
    }
}

void MailEngine::refreshRing() {
    const std::optional<SelectMode> mode = gate_.selectMode();
    if (!mode || !mailPid_ || !mailIsFrontmost_ || !selectActions_) {
        withdrawRing();
        return;
    }
    if (ringRefreshing_) {
        ringRefreshAgain_ = true;
        return;
    }
    ringRefreshing_ = true;
    actionQueue_->async([weak = weak_from_this(), main = mainQueue_, selectActions = selectActions_,
                         ring = mode->ring, pid = *mailPid_] {
        const std::optional<platform::AXRect> frame = selectActions->ringFrame(ring, pid);
        main->async([weak, ring, frame] {
            if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
                engine->ringFrameRead(ring, frame);
            }
        });
    });
}

void MailEngine::ringFrameRead(int ring, const std::optional<platform::AXRect>& frame) {
    ringRefreshing_ = false;
    const std::optional<SelectMode> mode = gate_.selectMode();
    // A frame read for a row the ring has left since is not shown; the follow-up reads the new row.
    if (mode && mode->ring == ring && mailIsFrontmost_) {
        showRing(frame ? screenFrame(frame) : std::nullopt);
    }
    if (ringRefreshAgain_) {
        ringRefreshAgain_ = false;
        refreshRing();
    }
}

void MailEngine::showRing(const std::optional<platform::AXRect>& frame) {
    if (frame == ringFrame_) {
        return;
    }
    ringFrame_ = frame;
    if (const std::shared_ptr<MailEngineDelegate> delegate = this->delegate()) {
        delegate->engineSelectModeRingDidChange(*this, ringFrame_);
    }
}

void MailEngine::withdrawRing() {
    if (ringFrame_) {
        showRing(std::nullopt);
    }
}

} // namespace kestrova
