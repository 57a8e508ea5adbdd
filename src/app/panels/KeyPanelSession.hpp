#pragma once

// One picker's hold on the keyboard. An opening shows the picker's panel over Mail without
// activating the application, takes the keyboard (activating the application only when it must),
// and ends exactly once, with a pick or with nothing: on a pick or Escape, when the panel loses the
// keyboard or is hidden by anything at all (a compositor dismisses a panel on a click elsewhere
// without taking the keyboard from it first), when Mail quits, or when the panel cannot take the
// keyboard at all. Then, unless told
// otherwise, it gives the keyboard back to Mail 0.08 s later.
//
// Delayed work carries the generation of its opening and acts only while that generation is both
// this session's and the newest of any session, so an opening of any picker makes every earlier
// opening's pending work stale. Main thread only.

#include "app/panels/KeyPanelWindow.hpp"
#include "app/ports/Activation.hpp"
#include "app/ports/MainSchedule.hpp"
#include "app/ports/Screens.hpp"
#include "engine/pickers/PickerPresenting.hpp"
#include "platform/dispatch/Subscription.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrova {

class KeyPanelSession : public std::enable_shared_from_this<KeyPanelSession> {
public:
    enum class State { idle, loading, shown };

    using Completion = PickerPresenting::Completion;

    struct Environment {
        std::shared_ptr<MainSchedule> schedule;
        std::shared_ptr<Activation> activation;
        std::shared_ptr<Screens> screens;
    };

    /// How long a loading picker stays transparent before it shows its loading state.
    static constexpr double revealDelay = 0.12;
    /// How long the panel may stay without the keyboard after the application activated itself.
    static constexpr double focusFailureDelay = 0.2;
    /// How long after a close the keyboard goes back to Mail.
    static constexpr double handBackDelay = 0.08;

    /// A session over `window`, whose Escape ends the opening with nothing.
    static std::shared_ptr<KeyPanelSession> make(std::shared_ptr<KeyPanelWindow> window,
                                                 Environment environment);

    KeyPanelSession(const KeyPanelSession&) = delete;
    KeyPanelSession& operator=(const KeyPanelSession&) = delete;

    /// Starts an opening for Mail's process and front window (absent when Mail shows none). When an
    /// opening runs already, brings its panel forward, answers `completion` with nothing at once
    /// and returns false; the running opening goes on untouched, unless its panel, once shown, is
    /// gone, when it ends with nothing and this one begins. Must run on the main thread.
    bool begin(std::int32_t mailPid, std::optional<platform::AXRect> mailWindowFrame, Completion completion);
    /// Shows the panel (transparent for a moment while still loading) and gives it the keyboard.
    void takeFocus();
    /// The owner's content is ready: a loading opening becomes shown and the panel opaque.
    void reveal();
    /// Places the panel over Mail's window; see `PanelPlacement::pickerFrame`.
    void position(double width, double height, double fullHeight);
    /// Ends the running opening with `pick`; does nothing when none runs. With `handBack`, Mail
    /// gets the keyboard back.
    void finish(std::optional<Pick> pick, bool handBack);
    /// The panel lost the keyboard: unless it has it back by the next turn, the opening ends.
    void windowDidResignKey();
    /// The panel was hidden: the running opening ends with nothing, as on Escape.
    void windowDidHide();

    State state() const { return state_; }
    /// The owner moves loading to shown; see `reveal`.
    void setState(State state) { state_ = state; }
    std::uint64_t gen() const { return gen_; }
    std::int32_t mailPid() const { return mailPid_; }
    bool activatedSelf() const { return activatedSelf_; }
    const std::shared_ptr<KeyPanelWindow>& window() const { return window_; }

    /// The newest opening's generation, shared by every session.
    static std::uint64_t generation() { return generation_; }

private:
    KeyPanelSession(std::shared_ptr<KeyPanelWindow> window, Environment environment);

    void focusPanel();
    void retryFocusByActivating();
    void observeMailTermination(std::int32_t pid);
    void handBackFocus(std::int32_t pid);
    void showPanel();
    bool isCurrent(std::uint64_t carried) const { return carried == gen_ && carried == generation_; }
    /// Runs `check` after `seconds` while this session lives and its current opening is still
    /// the newest.
    template <typename Check> void afterIfCurrent(double seconds, Check check);

    static void reactivateMailIfStillOurs(Activation& activation, std::int32_t pid, bool tookActivation);

    static inline std::uint64_t generation_ = 0;

    std::shared_ptr<KeyPanelWindow> window_;
    Environment environment_;
    State state_ = State::idle;
    std::optional<platform::AXRect> mailWindowFrame_;
    std::int32_t mailPid_ = 0;
    Completion completion_;
    std::uint64_t gen_ = 0;
    bool activatedSelf_ = false;
    /// Whether the running opening has put its panel up.
    bool panelUp_ = false;
    platform::Subscription terminationObserver_;
};

} // namespace kestrova
