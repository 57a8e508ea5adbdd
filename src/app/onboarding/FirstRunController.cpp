/*
 * Runs onboarding as a loop: advance picks the next step from the completed set and the present
 * permission, the step shows its window or card, and its ending records it and usually calls
 * advance again. The Accessibility step waits on a repeating timer that checks for the grant; the
 * tour moves on through the commands passed to heard. coachContent_ holds what the card should
 * show, and placeCard decides whether Mail's window allows it to show now. Callbacks handed out
 * hold the controller weakly.
 */
#include "app/onboarding/FirstRunController.hpp"

#include "core/onboarding/Onboarding.hpp"

namespace kestrova {

namespace {

/// Points the Accessibility window keeps from the top-right corner of the screen's visible area
/// while the user works in the system's settings.
constexpr double asideInset = 20;

} // namespace

std::shared_ptr<FirstRunController>
FirstRunController::make(std::shared_ptr<AccessibilityPermission> permission, Setup setup, Ports ports) {
    auto controller = std::make_shared<FirstRunController>(Passkey{}, std::move(permission), std::move(setup),
                                                           std::move(ports));
    // Set here rather than in the constructor, because weak_from_this yields nothing until a
    // shared_ptr owns the object.
    controller->ports_.coach->onSkip = controller->weakly(&FirstRunController::endTour);
    controller->ports_.coach->onLoginAnswer =
        [weak = std::weak_ptr<FirstRunController>(controller)](bool startAtLogin, bool installUpdates) {
            if (const auto self = weak.lock()) {
                self->answerLogin(startAtLogin, installUpdates);
            }
        };
    return controller;
}

FirstRunController::FirstRunController(Passkey, std::shared_ptr<AccessibilityPermission> permission,
                                       Setup setup, Ports ports)
    : permission_(std::move(permission)), setup_(std::move(setup)), ports_(std::move(ports)),
      completed_(
          OnboardingSteps::fromStored(ports_.defaults->value(std::string(OnboardingSteps::defaultsKey)))) {}

// Wraps a member call for timers, windows and delayed tasks. If the controller is gone by the time
// it runs, the lock fails and nothing happens.
std::function<void()> FirstRunController::weakly(void (FirstRunController::*action)()) {
    return [weak = weak_from_this(), action] {
        if (const auto self = weak.lock()) {
            ((*self).*action)();
        }
    };
}

bool FirstRunController::isFinished() const {
    return Onboarding::isFinished(completed_);
}

void FirstRunController::advance() {
    // Chosen afresh on each call, so a permission granted or withdrawn in the meantime counts at
    // once.
    const std::optional<OnboardingStep> step = Onboarding::next(
        completed_, ports_.mover.shouldOffer(), permission_->isTrusted(), accessibilityDeclined_);
    if (!step) {
        return;
    }
    switch (*step) {
    case OnboardingStep::moveToApplications:
        offerMove();
        break;
    case OnboardingStep::welcome:
        showWelcome();
        break;
    case OnboardingStep::accessibility:
        showAccessibilitySheet();
        break;
    case OnboardingStep::tour:
        // Accessibility is recorded on the way into the tour, not when checkGrant sees the grant.
        // checkGrant may already have started the engine, so startEngine has to bear a second
        // call.
        complete(OnboardingStep::accessibility);
        setup_.startEngine();
        beginTour();
        break;
    case OnboardingStep::loginItem:
        coachContent_ = CoachContent::loginQuestion();
        placeCard();
        break;
    }
}

void FirstRunController::complete(OnboardingStep step) {
    completed_.insert(step);
    // The whole set is written after each step, so a later launch resumes from it in the
    // constructor.
    ports_.defaults->setValue(std::string(OnboardingSteps::defaultsKey), OnboardingSteps::stored(completed_));
}

void FirstRunController::offerMove() {
    // Recorded first, so that the move is offered once whatever the answer.
    complete(OnboardingStep::moveToApplications);
    // The engine stops just before the new copy opens. If that copy cannot open, this process
    // carries on, so the callback starts the engine again and goes to the next step.
    const bool quitting = ports_.mover.offerAndMove(setup_.stopEngine, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->setup_.startEngine();
            self->advance();
        }
    });
    // While quitting, no further step is shown; only the callback above resumes onboarding.
    if (!quitting) {
        advance();
    }
}

void FirstRunController::showWelcome() {
    if (welcomeWindow_) {
        return;
    }
    welcomeWindow_ = ports_.windows->openWelcome(weakly(&FirstRunController::continueFromWelcome),
                                                 weakly(&FirstRunController::welcomeClosedByUser));
}

void FirstRunController::continueFromWelcome() {
    complete(OnboardingStep::welcome);
    // The member is emptied before close runs, so the controller no longer counts the window as
    // open during the call.
    if (const std::shared_ptr<OnboardingWindow> window = std::exchange(welcomeWindow_, nullptr)) {
        window->close();
    }
    advance();
}

void FirstRunController::welcomeClosedByUser() {
    welcomeWindow_.reset();
    // Closing the window counts as having seen the welcome, the same as continuing from it.
    complete(OnboardingStep::welcome);
    // Put off with a zero delay rather than called directly, so the close callback can return
    // before the next step opens a window.
    ports_.schedule->after(0, weakly(&FirstRunController::advance));
}

void FirstRunController::showAccessibilitySheet() {
    // Showing the sheet again withdraws an earlier refusal, which would otherwise still be passed
    // to Onboarding::next.
    accessibilityDeclined_ = false;
    if (accessibilityWindow_) {
        accessibilityWindow_->bringForward();
        return;
    }
    // Each window gets a fresh model, and its last button is named once, at opening: "Next" while
    // steps remain, "Done" when the sheet is shown after onboarding.
    accessibilityModel_ = std::make_shared<AccessibilitySheetModel>(
        permission_->isTrusted() ? AccessibilitySheetModel::Status::on : AccessibilitySheetModel::Status::off,
        false, isFinished() ? "Done" : "Next");
    settingsOpenedAt_.reset();
    accessibilityWindow_ = ports_.windows->openAccessibility(
        accessibilityModel_,
        [weak = weak_from_this()](AccessibilitySheetModel::Action action) {
            if (const auto self = weak.lock()) {
                self->act(action);
            }
        },
        weakly(&FirstRunController::accessibilityClosedByUser));
    // Polling starts with the sheet, not with the settings button, so a grant given by another
    // route is noticed too.
    startPollingForGrant();
}

void FirstRunController::act(AccessibilitySheetModel::Action action) {
    switch (action) {
    case AccessibilitySheetModel::Action::openSettings:
        openAccessibilitySettings();
        break;
    case AccessibilitySheetModel::Action::notNow:
        declineAccessibility();
        break;
    case AccessibilitySheetModel::Action::resetEntry:
        resetAccessibilityEntry();
        break;
    case AccessibilitySheetModel::Action::done:
        accessibilityDone();
        break;
    }
}

void FirstRunController::openAccessibilitySettings() {
    (void)permission_->promptOnce();
    ports_.openSystemSettings(accessibilitySettingsURL);
    accessibilityModel_->setStatus(AccessibilitySheetModel::Status::waiting);
    // Starts the clock for the stuck hint; pressing the button again starts it anew.
    settingsOpenedAt_ = ports_.schedule->uptime().seconds();
    moveAsideForSettings();
    startPollingForGrant();
}

void FirstRunController::moveAsideForSettings() {
    if (!accessibilityWindow_) {
        return;
    }
    const std::optional<platform::AXRect> visible = accessibilityWindow_->screenVisibleFrame();
    if (!visible) {
        return;
    }
    const double width = accessibilityWindow_->frame().size.width;
    // With a visible area of 1440 by 875 at (0, 0) and a window 480 wide, the top left corner goes
    // to (940, 855).
    accessibilityWindow_->setTopLeft({visible->origin.x + visible->size.width - width - asideInset,
                                      visible->origin.y + visible->size.height - asideInset});
}

void FirstRunController::startPollingForGrant() {
    // Both opening the sheet and opening the settings ask for polling; one timer serves both.
    if (accessibilityTimer_) {
        return;
    }
    accessibilityTimer_ = ports_.mainQueue->scheduleRepeating(
        Duration::seconds(grantPollInterval), Duration(), weakly(&FirstRunController::checkGrant));
}

void FirstRunController::checkGrant() {
    if (!permission_->isTrusted()) {
        // settingsOpenedAt_ is empty until the settings have been opened from the sheet, so a
        // sheet merely left open does not raise the hint.
        if (settingsOpenedAt_ && ports_.schedule->uptime().seconds() - *settingsOpenedAt_ > stuckAfter) {
            setStuck(true);
        }
        return;
    }
    settingsOpenedAt_.reset();
    // Polling ends at the first check that finds access, so the steps below run once for each
    // round of polling.
    accessibilityTimer_.reset();
    accessibilityDeclined_ = false;
    // The engine is started before the model turns to on, so the window does not report a
    // connection ahead of that call.
    setup_.startEngine();
    setStuck(false);
    accessibilityModel_->setStatus(AccessibilitySheetModel::Status::on);
    if (accessibilityWindow_) {
        accessibilityWindow_->bringForward();
    }
}

void FirstRunController::setStuck(bool stuck) {
    // Once the hint is due, each poll asks for it again; this keeps the window from being refitted
    // every time.
    if (accessibilityModel_->stuck() == stuck) {
        return;
    }
    accessibilityModel_->setStuck(stuck);
    if (accessibilityWindow_) {
        // The hint changes how much the window has to hold, so the fit follows the model's change.
        accessibilityWindow_->fitKeepingTop();
    }
}

void FirstRunController::resetAccessibilityEntry() {
    (void)permission_->resetEntry();
    // The hint waits its full time again.
    settingsOpenedAt_ = ports_.schedule->uptime().seconds();
    setStuck(false);
    ports_.openSystemSettings(accessibilitySettingsURL);
}

void FirstRunController::declineAccessibility() {
    accessibilityTimer_.reset();
    if (const std::shared_ptr<OnboardingWindow> window = std::exchange(accessibilityWindow_, nullptr)) {
        window->close();
    }
    if (!permission_->isTrusted()) {
        // The refusal lives in memory alone: it is not stored, and the step is not recorded as
        // completed.
        accessibilityDeclined_ = true;
    }
}

void FirstRunController::accessibilityDone() {
    if (const std::shared_ptr<OnboardingWindow> window = std::exchange(accessibilityWindow_, nullptr)) {
        window->close();
    }
    // The sheet can also be opened after onboarding, and then closing it leads nowhere further.
    if (!isFinished()) {
        advance();
    }
}

void FirstRunController::accessibilityClosedByUser() {
    accessibilityWindow_.reset();
    accessibilityTimer_.reset();
    // Closing without access counts as "Not Now"; closing with access goes on as the done button
    // would.
    if (!permission_->isTrusted()) {
        accessibilityDeclined_ = true;
        return;
    }
    if (!isFinished()) {
        ports_.schedule->after(0, weakly(&FirstRunController::advance));
    }
}

void FirstRunController::beginTour() {
    ports_.openMail();
    // The steps are built from the keymap as it stands now and kept in the content, so the tour
    // does not follow a later change of keys.
    coachContent_ = CoachContent::step(0, TourStep::steps(setup_.keymap()));
    // If Mail is not in front yet, this only keeps the card out of sight; the content waits for
    // the next placement.
    placeCard();
}

void FirstRunController::heard(const CommandOutcome& outcome) {
    CoachContent::Step* step =
        coachContent_ ? std::get_if<CoachContent::Step>(&coachContent_->value) : nullptr;
    // A failed command, or one the current step does not ask for, leaves the tour where it is.
    if (step == nullptr || !outcome.succeeded || !step->steps.at(step->position).advances(outcome.command)) {
        return;
    }
    // With three steps, positions 0 and 1 move on; at 2 the test 3 < 3 fails and the tour ends
    // after the delay. The step points into coachContent_, so raising the position changes what
    // placeCard shows.
    if (step->position + 1 < step->steps.size()) {
        ++step->position;
        placeCard();
        return;
    }
    ports_.schedule->after(tourEndDelay, weakly(&FirstRunController::endTour));
}

void FirstRunController::endTour() {
    // The last step stays up during the delay, so a repeated command can schedule a second ending,
    // and "Skip tour" can come first. Whichever runs later finds no step here and stops.
    if (!coachContent_ || !std::holds_alternative<CoachContent::Step>(coachContent_->value)) {
        return;
    }
    clearCard();
    complete(OnboardingStep::tour);
    advance();
}

void FirstRunController::answerLogin(bool startAtLogin, bool installUpdates) {
    // The update choice is applied with either answer, not only when the user agrees to start at
    // login.
    if (ports_.updates) {
        ports_.writes->written(ports_.updates->setAutomaticallyDownloadsUpdates(installUpdates));
    }
    if (startAtLogin) {
        registerLoginItem();
    }
    clearCard();
    // Recorded even when registering failed, so the question is not left open by an error. No
    // advance follows.
    complete(OnboardingStep::loginItem);
}

void FirstRunController::registerLoginItem() {
    const std::optional<std::string> error = ports_.login.registerItem();
    if (!error) {
        // Registration can succeed and still need the user's approval, in which case the system's
        // list is opened for it.
        if (ports_.login.requiresApproval()) {
            ports_.login.openLoginItems();
        }
        return;
    }
    ports_.log->write("Kestrova: could not register the login item: " + *error);
    ports_.activation->activateSelf();
    const bool openLoginItems = ports_.alerts->runWarning(
        {"Kestrova couldn't be set to start at login",
         "You can add Kestrova in System Settings > General > Login Items. (" + *error + ")",
         "Open Login Items", "OK"});
    if (openLoginItems) {
        ports_.login.openLoginItems();
    }
}

void FirstRunController::placeCard() {
    // The card needs both Mail in front and a known window frame. Otherwise it is only ordered
    // out, and coachContent_ keeps its place in the tour.
    if (mail_.isFrontmost && mail_.windowFrame) {
        showCoachCard(*mail_.windowFrame);
    } else {
        ports_.coach->orderOut();
    }
}

void FirstRunController::showCoachCard(const platform::AXRect& over) {
    // Either check may be unset and then counts as false. Stepping aside keeps the content, so the
    // card can return without being spoken again.
    const bool stepsAside =
        (ports_.helpShows && ports_.helpShows()) || (ports_.keyboardElsewhere && ports_.keyboardElsewhere());
    if (stepsAside) {
        ports_.coach->orderOut();
    } else if (coachContent_) {
        ports_.coach->show(*coachContent_, over);
    }
}

void FirstRunController::clearCard() {
    coachContent_.reset();
    // Ordering out alone would leave the panel its old content, and showing an equal one later
    // would neither rebuild nor announce it.
    ports_.coach->clearContent();
    ports_.coach->orderOut();
}

} // namespace kestrova
