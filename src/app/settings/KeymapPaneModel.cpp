#include "app/settings/KeymapPaneModel.hpp"

#include "app/settings/ModelPublishing.hpp"
#include "app/settings/SettingsModel.hpp"

namespace kestrova {

namespace {

KeymapNotice::Place placeOf(const KeymapRecording::Target& target) {
    if (const auto* chord = target.as<KeymapRecording::Target::Chord>()) {
        return chord->action;
    }
    return *target.command();
}

} // namespace

std::shared_ptr<KeymapPaneModel> KeymapPaneModel::make(Members members) {
    return std::make_shared<KeymapPaneModel>(Passkey{}, std::move(members));
}

KeymapPaneModel::KeymapPaneModel(Passkey, Members members) : members_(std::move(members)) {}

void KeymapPaneModel::setBaseKeymap(BaseKeymap keymap) {
    cancelRecording();
    closeNotice();
    members_.settings->setBaseKeymap(keymap);
}

void KeymapPaneModel::setSendKey(SendKey key) {
    cancelRecording();
    closeNotice();
    members_.settings->setSendKey(key);
}

void KeymapPaneModel::closeNotice() {
    publishChange(observer_, notice_, std::optional<KeymapNotice>(), Property::notice);
}

void KeymapPaneModel::startRecording(KeymapRecording::Target target) {
    closeNotice();
    members_.recorder->start({[self = weak_from_this()](KeyPress press) {
                                  if (const std::shared_ptr<KeymapPaneModel> model = self.lock()) {
                                      model->heard(press);
                                  }
                              },
                              [self = weak_from_this()] {
                                  if (const std::shared_ptr<KeymapPaneModel> model = self.lock()) {
                                      publishChange(model->observer_, model->recording_,
                                                    std::optional<KeymapRecording>(), Property::recording);
                                  }
                              }});
    publishChange(observer_, recording_, std::optional(KeymapRecording(std::move(target))),
                  Property::recording);
}

void KeymapPaneModel::heard(KeyPress press) {
    if (!recording_) {
        return;
    }
    press.capsLockHeld = false;
    const LayoutFallback layout = members_.engine->keyboardLayout();
    KeymapRecording recording = *recording_;
    // A ⌘-shortcut is read the way the key gate reads it, so the recorded chord is the one it
    // matches later; a plain key keeps a character the layout reaches only with Option.
    const bool chord = recording.target.as<KeymapRecording::Target::Chord>() != nullptr;
    const KeyInput input = chord ? layout.input(press, false) : layout.recordingInput(press);
    const KeymapRecording::Step step = recording.handle(input, settings().keymap(), layout);
    if (step.as<KeymapRecording::Step::Recording>()) {
        publishChange(observer_, recording_, std::optional(std::move(recording)), Property::recording);
        return;
    }
    cancelRecording();
    if (const auto* finished = step.as<KeymapRecording::Step::Finished>()) {
        apply(finished->payload, placeOf(recording.target));
    }
}

void KeymapPaneModel::apply(const KeymapEdit& edit, const KeymapNotice::Place& place) {
    const auto* applied = edit.as<KeymapEdit::Applied>();
    if (!applied) {
        return;
    }
    // Taken on the keymap before the edit, which the store's report replaces.
    const EffectiveKeymap& keymap = settings().keymap();
    const std::optional<std::string> text = edit.notice(keymap);
    const BaseKeymap base = keymap.base();
    const KeyOverrides overrides = applied->overrides;
    members_.settings->setKeyOverrides(overrides, base);
    std::optional<KeymapNotice> notice;
    if (text) {
        notice = KeymapNotice{place, *text, applied->undo, base};
    }
    publishChange(observer_, notice_, std::move(notice), Property::notice);
}

void KeymapPaneModel::undoNotice() {
    if (!notice_) {
        return;
    }
    const KeymapNotice notice = *notice_;
    members_.settings->setKeyOverrides(notice.undo, notice.keymap);
    closeNotice();
}

void KeymapPaneModel::reset(ChordAction action) {
    cancelRecording();
    apply(KeymapEdit::resetting(settings().keymap(), action), action);
}

void KeymapPaneModel::resetAll() {
    cancelRecording();
    const KeymapEdit edit = KeymapEdit::resettingAll(settings().keymap());
    const auto& applied = std::get<KeymapEdit::Applied>(edit.value);
    const BaseKeymap base = settings().keymap().base();
    members_.settings->setKeyOverrides(applied.overrides, base);
    publishChange(observer_, notice_,
                  std::optional(KeymapNotice{KeymapNotice::Summary{},
                                             "Keys reset to " + std::string(name(base)), applied.undo, base}),
                  Property::notice);
}

} // namespace kestrova
