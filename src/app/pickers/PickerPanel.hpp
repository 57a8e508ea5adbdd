#pragma once

// A picker's panel and the key panel session over it, both made on first use and kept for the life
// of the process, so that a picker that is never opened builds no window; and the keys every picker
// takes, which the panel hands to `PickerKeys`. Main thread only.

#include "app/panels/KeyEvent.hpp"
#include "app/panels/KeyPanelSession.hpp"
#include "app/pickers/PickerKeys.hpp"
#include "app/pickers/PickerView.hpp"
#include "platform/dispatch/MainThreadCheck.hpp"

#include <functional>
#include <memory>
#include <utility>

namespace kestrova {

template <typename View> class PickerPanel {
public:
    using Make = std::function<std::shared_ptr<View>()>;
    /// What the picker does with the keys every picker takes and with typing. Escape, and the chord
    /// pressed again, end the opening with nothing.
    struct Handlers {
        PickerKeyRules rules;
        std::function<void(int step)> move;
        /// Return.
        std::function<void()> choose;
        /// The user changed the field's text while the picker is open.
        std::function<void()> typed;
    };
    /// Adds the picker's own hooks (clicks, highlight) to the others, once, right after the panel is
    /// made.
    using Wire = std::function<void(PickerView::Hooks& hooks)>;

    PickerPanel(KeyPanelSession::Environment session, Make make, Handlers handlers, Wire wire)
        : environment_(std::move(session)), make_(std::move(make)), typed_(std::move(handlers.typed)),
          wire_(std::move(wire)),
          keys_(handlers.rules, {.move = std::move(handlers.move),
                                 .choose = std::move(handlers.choose),
                                 .cancel = [this] { this->session().finish(std::nullopt, true); }}) {}
    // The panel's hooks hold this object.
    PickerPanel(const PickerPanel&) = delete;
    PickerPanel& operator=(const PickerPanel&) = delete;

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
    const PickerKeys& keys() const { return keys_; }

    /// Begins an opening over Mail's window with an empty field: `fill` gives the panel what it
    /// shows, then the panel takes the keyboard. Refused (answered with nothing, `fill` not run)
    /// while the panel is open.
    void open(std::int32_t mailPid, std::optional<platform::AXRect> mailWindowFrame,
              KeyPanelSession::Completion completion, const std::function<void()>& fill) {
        if (!session().begin(mailPid, mailWindowFrame, std::move(completion))) {
            return;
        }
        view().setFieldText("");
        fill();
        session().takeFocus();
    }
    /// At an opening of a picker with a chord: reads it (see `PickerKeys::readChord`) and has the
    /// panel name it as it is pressed.
    void readChord(const EffectiveKeymap& keymap, std::optional<LayoutFallback> layout) {
        keys_.readChord(keymap, std::move(layout));
        view().setChord(keys_.pressedChord());
    }

    /// A key typed for the open panel before it had the keyboard: the panel takes it as one typed
    /// into it. Nothing while it is closed.
    void typeKey(const KeyEvent& event) {
        if (isOpen()) {
            view().window()->typeKey(event);
        }
    }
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
    const MainSchedule& schedule() const { return *environment_.schedule; }

private:
    void makeOnce() {
        if (view_) {
            return;
        }
        view_ = make_();
        session_ = KeyPanelSession::make(view_->window(), environment_);
        PickerView::Hooks hooks;
        hooks.onTextChanged = [this] {
            if (isOpen()) {
                typed_();
            }
        };
        hooks.onFieldCommand = [this](FieldCommand command) { return keys_.fieldCommand(command); };
        hooks.onControlKey = [this](const std::string& character) { return keys_.controlKey(character); };
        hooks.onResignKey = [this] { session_->windowDidResignKey(); };
        if (keys_.rules().chord) {
            hooks.onCommandKey = [this](const KeyEvent& event) { return keys_.commandKey(event); };
        }
        wire_(hooks);
        view_->setHooks(std::move(hooks));
    }

    KeyPanelSession::Environment environment_;
    Make make_;
    std::function<void()> typed_;
    Wire wire_;
    PickerKeys keys_;
    std::shared_ptr<View> view_;
    std::shared_ptr<KeyPanelSession> session_;
};

} // namespace kestrova
