/*
 * Runs one opening at a time of a picker panel, from `begin` through `takeFocus` and `reveal` to
 * `finish`. Cancel, hiding, lost focus and Mail's termination all end in `finish`, which acts only
 * on a running opening, so several of them arriving together still give one answer. Delayed checks
 * go through `afterIfCurrent`, which drops them once a newer opening exists. The return of the
 * keyboard is scheduled separately, because it must outlive the opening that asked for it.
 */
#include "app/panels/KeyPanelSession.hpp"

#include "app/panels/PanelPlacement.hpp"
#include "app/panels/ShadowRefresh.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kestrova {

std::shared_ptr<KeyPanelSession> KeyPanelSession::make(std::shared_ptr<KeyPanelWindow> window,
                                                       Environment environment) {
    std::shared_ptr<KeyPanelSession> session(new KeyPanelSession(std::move(window), std::move(environment)));
    // The session owns the window and the window keeps this hook, so a strong pointer here would
    // form a cycle that frees neither.
    session->window_->setOnCancel([weak = std::weak_ptr<KeyPanelSession>(session)] {
        if (auto held = weak.lock()) {
            held->finish(std::nullopt, true);
        }
    });
    session->window_->setOnHidden([weak = std::weak_ptr<KeyPanelSession>(session)] {
        if (auto held = weak.lock()) {
            held->windowDidHide();
        }
    });
    return session;
}

KeyPanelSession::KeyPanelSession(std::shared_ptr<KeyPanelWindow> window, Environment environment)
    : window_(std::move(window)), environment_(std::move(environment)) {}

template <typename Check> void KeyPanelSession::afterIfCurrent(double seconds, Check check) {
    // `gen_` is copied now, while the opening is current; read when the timer fires, it would
    // match whichever opening runs by then.
    environment_.schedule->after(seconds,
                                 [weak = weak_from_this(), carried = gen_, check = std::move(check)] {
                                     auto held = weak.lock();
                                     if (held && held->isCurrent(carried)) {
                                         check(*held);
                                     }
                                 });
}

bool KeyPanelSession::begin(std::int32_t mailPid, std::optional<platform::AXRect> mailWindowFrame,
                            Completion completion) {
    // `generation_` is a plain static without a lock, so a call from another thread would race
    // with every session; the process stops instead.
    if (!environment_.schedule->isMainThread()) {
        std::fputs("KeyPanelSession::begin called off the main thread\n", stderr);
        std::abort();
    }
    // `panelUp_` separates a panel that was shown and then hidden from one that `takeFocus` has
    // not put up yet, which is no reason to end the opening.
    if (state_ != State::idle && panelUp_ && !window_->isVisible()) {
        // A panel hidden without a word would otherwise hold the keyboard's routing for good.
        finish(std::nullopt, false);
    }
    if (state_ != State::idle) {
        focusPanel();
        completion(std::nullopt);
        return false;
    }
    // From here on, pending checks and hand-backs of earlier openings in any session no longer
    // match and do nothing.
    gen_ = ++generation_;
    mailPid_ = mailPid;
    mailWindowFrame_ = mailWindowFrame;
    completion_ = std::move(completion);
    state_ = State::loading;
    observeMailTermination(mailPid);
    return true;
}

void KeyPanelSession::observeMailTermination(std::int32_t pid) {
    terminationObserver_.cancel();
    terminationObserver_ = environment_.activation->observeTermination(
        [weak = weak_from_this(), pid](const platform::RunningApplication& application) {
            auto held = weak.lock();
            // Another application's termination must not end the opening, hence the pid test.
            if (held && application.pid == pid) {
                held->finish(std::nullopt, true);
            }
        });
}

void KeyPanelSession::takeFocus() {
    if (state_ == State::loading) {
        window_->setAlpha(0);
        // The state stays loading when this fires, so `reveal` still has its step to make. Content
        // ready at 0.05 s is revealed at once and the 0.12 s timer finds the state shown; content
        // ready at 0.3 s finds the panel already opaque.
        afterIfCurrent(revealDelay, [](KeyPanelSession& session) {
            if (session.state_ == State::loading) {
                session.showPanel();
            }
        });
    } else {
        window_->setAlpha(1);
    }
    focusPanel();
}

void KeyPanelSession::reveal() {
    if (state_ == State::loading) {
        state_ = State::shown;
        showPanel();
    }
}

void KeyPanelSession::showPanel() {
    window_->setAlpha(1);
    ShadowRefresh::refreshShadow(window_, *environment_.schedule);
}

void KeyPanelSession::focusPanel() {
    panelUp_ = true;
    window_->orderFrontAndMakeKey();
    window_->focusField();
    // The keyboard is checked on a later turn, not straight after the request; activating the
    // application is the fallback when the panel still lacks it.
    afterIfCurrent(0, [](KeyPanelSession& session) {
        if (session.state_ != State::idle && !session.window_->isKey()) {
            session.retryFocusByActivating();
        }
    });
}

void KeyPanelSession::retryFocusByActivating() {
    // Remembered until `finish`, where it decides whether activation is yielded to Mail.
    activatedSelf_ = true;
    environment_.activation->activateSelf();
    window_->orderFrontAndMakeKey();
    window_->focusField();
    // The last attempt: without the keyboard after this delay the opening ends with nothing, so no
    // panel stays up that cannot be typed in.
    afterIfCurrent(focusFailureDelay, [](KeyPanelSession& session) {
        if (session.state_ != State::idle && !session.window_->isKey()) {
            session.finish(std::nullopt, true);
        }
    });
}

void KeyPanelSession::windowDidResignKey() {
    if (state_ == State::idle) {
        return;
    }
    // On the next turn, so that a panel that gets the keyboard straight back stays open.
    afterIfCurrent(0, [](KeyPanelSession& session) {
        if (session.state_ != State::idle && !session.window_->isKey()) {
            session.finish(std::nullopt, true);
        }
    });
}

void KeyPanelSession::windowDidHide() {
    // Also reached from the `orderOut` inside `finish`; the state is idle by then, so that call
    // returns at once.
    finish(std::nullopt, true);
}

void KeyPanelSession::finish(std::optional<Pick> pick, bool handBack) {
    if (!completion_ || state_ == State::idle) {
        return;
    }
    // The hook is taken out and the state made idle before the window is hidden, since hiding
    // reports back through `windowDidHide` and would otherwise end the opening a second time.
    Completion completion = std::exchange(completion_, nullptr);
    state_ = State::idle;
    panelUp_ = false;
    window_->orderOut(handBack);
    if (handBack) {
        handBackFocus(mailPid_);
    } else {
        // Cleared here because only `handBackFocus` resets it otherwise, and the next opening
        // would inherit it.
        activatedSelf_ = false;
    }
    terminationObserver_.cancel();
    // Last, when the session is idle again, so that the completion may begin another opening; that
    // one then cancels the hand-back scheduled above.
    completion(std::move(pick));
}

void KeyPanelSession::handBackFocus(std::int32_t pid) {
    const bool tookActivation = std::exchange(activatedSelf_, false);
    // The shared generation of now, not this opening's: any opening from here on cancels it.
    const std::uint64_t closedAt = generation_;
    // Holds the activation port rather than the session, so Mail gets the keyboard back even if
    // the session is gone by then. If it closes at generation 4 and any picker opens within 0.08
    // s, the count is 5 and nothing happens.
    environment_.schedule->after(handBackDelay,
                                 [activation = environment_.activation, pid, tookActivation, closedAt] {
                                     if (generation_ == closedAt) {
                                         reactivateMailIfStillOurs(*activation, pid, tookActivation);
                                     }
                                 });
}

void KeyPanelSession::reactivateMailIfStillOurs(Activation& activation, std::int32_t pid,
                                                bool tookActivation) {
    const std::optional<platform::RunningApplication> mail = activation.application(pid);
    if (!mail || mail->isTerminated) {
        return;
    }
    const std::optional<platform::RunningApplication> front = activation.frontmostApplication();
    const std::int32_t ownPid = activation.ownPid();
    // Mail is activated only from this application or when it is in front already; if a third
    // application is in front, the person has moved on and keeps it.
    if ((front && front->pid == ownPid) || activation.isActive()) {
        if (tookActivation) {
            activation.yieldActivation(pid);
        }
        if (!activation.activateFromSelf(pid)) {
            activation.activate(pid);
        }
    } else if (front && front->pid == pid) {
        activation.activate(pid);
    }
}

void KeyPanelSession::position(double width, double height, double fullHeight) {
    const std::optional<platform::AXRect> frame =
        PanelPlacement::pickerFrame(mailWindowFrame_, environment_.screens->screens(),
                                    environment_.screens->mainScreen(), width, height, fullHeight);
    // With neither a Mail window nor a main screen the panel stays where it is.
    if (!frame) {
        return;
    }
    window_->setFrame(*frame);
    ShadowRefresh::refreshShadow(window_, *environment_.schedule);
}

} // namespace kestrova
