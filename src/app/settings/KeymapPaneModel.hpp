#pragma once

// The Keymap pane's own state: the key or ⌘-shortcut being recorded from the Settings window's
// key presses, and the one-line notice that can undo the last key edit. Every edit is stored
// through the Settings model, whose keymap the pane shows. Main thread only; the key presses
// hold the model weakly.

#include "app/settings/KeymapNotice.hpp"
#include "app/settings/SettingsKeyRecorder.hpp"
#include "app/settings/SettingsMailReads.hpp"
#include "core/keymap/BaseKeymap.hpp"
#include "core/keymap/KeymapEdit.hpp"
#include "core/panes/KeymapRecording.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

class SettingsModel;

class KeymapPaneModel : public std::enable_shared_from_this<KeymapPaneModel> {
    struct Passkey {};

public:
    /// The published properties, in declaration order.
    enum class Property { recording, notice };
    /// Told which property is about to change, before the new value is stored, and only when it
    /// changes.
    using Observer = std::function<void(Property)>;

    struct Members {
        std::shared_ptr<SettingsModel> settings;
        std::shared_ptr<SettingsKeyRecorder> recorder;
        std::shared_ptr<SettingsMailReads> engine;
    };

    static std::shared_ptr<KeymapPaneModel> make(Members members);
    KeymapPaneModel(Passkey, Members members);
    KeymapPaneModel(const KeymapPaneModel&) = delete;
    KeymapPaneModel& operator=(const KeymapPaneModel&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    const SettingsModel& settings() const { return *members_.settings; }
    const std::optional<KeymapRecording>& recording() const { return recording_; }
    const std::optional<KeymapNotice>& notice() const { return notice_; }
    /// The engine's scan of the keyboard layout, for the key notes.
    LayoutFallback keyboardLayout() const { return members_.engine->keyboardLayout(); }

    /// Also ends a recording and the notice.
    void setBaseKeymap(BaseKeymap keymap);
    /// Also ends a recording and the notice.
    void setSendKey(SendKey key);

    /// Ends any other recording and the notice.
    void startRecording(KeymapRecording::Target target);
    /// Ends whichever recording runs, this pane's or another's.
    void cancelRecording() { members_.recorder->cancel(); }
    /// Stores an applied edit and shows its notice; a refused edit is ignored.
    void apply(const KeymapEdit& edit, const KeymapNotice::Place& place);
    void undoNotice();
    /// Puts one ⌘-shortcut back to its default.
    void reset(ChordAction action);
    /// Drops every key change of the base keymap; the notice tells so even when there was none.
    void resetAll();
    /// The window closed: the notice goes.
    void closeNotice();

private:
    void heard(KeyPress press);

    Members members_;
    Observer observer_;

    std::optional<KeymapRecording> recording_;
    std::optional<KeymapNotice> notice_;
};

} // namespace kestrova
