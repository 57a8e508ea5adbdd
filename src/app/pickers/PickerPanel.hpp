#pragma once

// A picker's panel and the key panel session over it, both made on first use and kept for the life
// of the process, so that a picker that is never opened builds no window. Main thread only.

#include "app/panels/KeyPanelSession.hpp"
#include "platform/dispatch/MainThreadCheck.hpp"

#include <functional>
#include <memory>
#include <utility>

namespace kestrova {

template <typename View> class PickerPanel {
public:
    using Make = std::function<std::shared_ptr<View>()>;
    /// Sets the new panel's hooks, once, right after it is made.
    using Wire = std::function<void(View& view)>;

    PickerPanel(KeyPanelSession::Environment session, Make make, Wire wire)
        : environment_(std::move(session)), make_(std::move(make)), wire_(std::move(wire)) {}

    View& view() {
        makeOnce();
        return *view_;
    }
    KeyPanelSession& session() {
        makeOnce();
        return *session_;
    }
    /// The panel when it was made; nothing before the first opening.
    const View* made() const { return view_.get(); }

    /// Open: loading or shown.
    bool isOpen() const { return session_ && session_->state() != KeyPanelSession::State::idle; }
    bool isShown() const { return session_ && session_->state() == KeyPanelSession::State::shown; }
    bool isLoading() const { return session_ && session_->state() == KeyPanelSession::State::loading; }

    /// Ends an opening with nothing, handing the keyboard back to Mail; stops the program when
    /// called off the main thread.
    void dismiss(const char* caller) {
        platform::requireMainThread(*environment_.schedule, caller);
        if (session_) {
            session_->finish(std::nullopt, true);
        }
    }
    /// The panel lost the keyboard.
    void resignedKey() {
        if (session_) {
            session_->windowDidResignKey();
        }
    }
    const MainSchedule& schedule() const { return *environment_.schedule; }

private:
    void makeOnce() {
        if (view_) {
            return;
        }
        view_ = make_();
        session_ = KeyPanelSession::make(view_->window(), environment_);
        wire_(*view_);
    }

    KeyPanelSession::Environment environment_;
    Make make_;
    Wire wire_;
    std::shared_ptr<View> view_;
    std::shared_ptr<KeyPanelSession> session_;
};

} // namespace kestrova
