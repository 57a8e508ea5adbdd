/*
 * Turns key presses in the Settings window into changes of the key map and of the quick-file
 * shortcuts. A recording is started for one target, a monitor feeds presses to `heard`, and the
 * recording answers each with a step: go on, finish with a payload, or end without one. Two kinds
 * of recording share the one monitor, and starting either clears the other. Finished key-map edits
 * go through `apply`, which also leaves a notice to undo; finished quick-file keys go through
 * `put` or `update`. Changes are saved through `write`, and `publish` sets the state that the
 * panes show.
 */
#include "app/settings/SettingsModel.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "core/filing/QuickFileRules.hpp"
#include "core/keymap/QuickFileSuggestedKey.hpp"
#include "engine/identity/MacIdentity.hpp"

#include <algorithm>

namespace kestrova {

namespace {

// A target that isn't a chord must hold a command, since the result of `command()` is dereferenced
// directly.
KeymapNotice::Place placeOf(const KeymapRecording::Target& target) {
    if (const auto* chord = target.as<KeymapRecording::Target::Chord>()) {
        return chord->action;
    }
    return *target.command();
}

} // namespace

void SettingsModel::installKeyMonitor() {
    // One monitor serves both kinds of recording, so moving from one target straight to another
    // keeps the monitor in place.
    if (keyMonitor_.isActive()) {
        return;
    }
    keyMonitor_ =
        ports_.keyMonitor.addLocalKeyDownMonitor([self = weak_from_this()](const MonitoredKeyDown& event) {
            // The weak pointer keeps the callback from holding the model alive; the lock keeps it
            // alive until the press has been dealt with. Answering false leaves alone a press in
            // another window or outside a recording, while true also covers the repeats that
            // `heard` ignores.
            const std::shared_ptr<SettingsModel> model = self.lock();
            if (!model || (!model->recording_ && !model->quickFileRecording_) ||
                event.window != SettingsWindow::windowID) {
                return false;
            }
            model->heard(event.press);
            return true;
        });
}

void SettingsModel::startRecording(KeymapRecording::Target target) {
    publish(notice_, std::optional<KeymapNotice>(), Property::notice);
    // This has to be cleared as well, because `heard` looks at the quick-file recording first and
    // would send it the keys meant for this target.
    publish(quickFileRecording_, std::optional<QuickFileRecording>(), Property::quickFileRecording);
    publish(recording_, std::optional(KeymapRecording(std::move(target))), Property::recording);
    installKeyMonitor();
}

void SettingsModel::cancelRecording() {
    if (!recording_ && !quickFileRecording_) {
        return;
    }
    publish(recording_, std::optional<KeymapRecording>(), Property::recording);
    publish(quickFileRecording_, std::optional<QuickFileRecording>(), Property::quickFileRecording);
    // Both recordings are empty by now, so nothing is left for the monitor to feed.
    keyMonitor_.cancel();
}

void SettingsModel::heard(KeyPress press) {
    // Holding a key down counts as one press: its repeats never reach the recording.
    if (press.isRepeat || (!recording_ && !quickFileRecording_)) {
        return;
    }
    // Caps Lock is taken as off, so the same key records the same way whatever the lock's state.
    press.capsLockHeld = false;
    const LayoutFallback layout = members_.engine->keyboardLayout();
    if (quickFileRecording_) {
        heardForQuickFile(layout.recordingInput(press));
        return;
    }
    // The step runs on a copy, which is published only if the recording goes on. The copy also
    // keeps the target readable below, after `cancelRecording` has emptied the member.
    KeymapRecording recording = *recording_;
    // A ⌘-shortcut is read the way the key gate reads it, so the recorded chord is the one it
    // matches later; a plain key keeps a character the layout reaches only with Option.
    const bool chord = recording.target.as<KeymapRecording::Target::Chord>() != nullptr;
    const KeyInput input = chord ? layout.input(press, false) : layout.recordingInput(press);
    const KeymapRecording::Step step = recording.handle(input, keymap_);
    if (step.as<KeymapRecording::Step::Recording>()) {
        publish(recording_, std::optional(std::move(recording)), Property::recording);
        return;
    }
    // Any step other than going on ends the recording, and it ends before the edit is written.
    // Without a finished payload the key map stays as it was.
    cancelRecording();
    if (const auto* finished = step.as<KeymapRecording::Step::Finished>()) {
        apply(finished->payload, placeOf(recording.target));
    }
}

// Writes an edit and shows its notice at `place`. An edit that isn't `Applied` changes nothing and
// leaves the present notice standing.
void SettingsModel::apply(const KeymapEdit& edit, const KeymapNotice::Place& place) {
    const auto* applied = edit.as<KeymapEdit::Applied>();
    if (!applied) {
        return;
    }
    // Taken on the keymap before the edit, which the store's report replaces.
    const std::optional<std::string> text = edit.notice(keymap_);
    // The base is copied before the write for the same reason as the text: the notice must name
    // the key map that the edit was made on.
    const BaseKeymap base = keymap_.base();
    const KeyOverrides overrides = applied->overrides;
    write([&](KestrovaSettings& settings) { settings.setKeyOverrides(overrides, base); });
    std::optional<KeymapNotice> notice;
    if (text) {
        notice = KeymapNotice{place, *text, applied->undo, base};
    }
    // Published even when there is no text, so that an older notice, whose undo would also drop
    // this edit, goes away.
    publish(notice_, std::move(notice), Property::notice);
}

void SettingsModel::undoNotice() {
    if (!notice_) {
        return;
    }
    // A copy, so the overrides to restore stay put during the write. They go back to the base key
    // map kept in the notice, even if another base is in use by now.
    const KeymapNotice notice = *notice_;
    write([&notice](KestrovaSettings& settings) { settings.setKeyOverrides(notice.undo, notice.keymap); });
    publish(notice_, std::optional<KeymapNotice>(), Property::notice);
}

void SettingsModel::reset(ChordAction action) {
    cancelRecording();
    apply(KeymapEdit::resetting(keymap_, action), action);
}

// Works like `apply`, but the notice belongs to the summary and not to a single action, and its
// text is made here. `std::get` throws unless `resettingAll` gives an `Applied` edit.
void SettingsModel::resetAll() {
    cancelRecording();
    const KeymapEdit edit = KeymapEdit::resettingAll(keymap_);
    const auto& applied = std::get<KeymapEdit::Applied>(edit.value);
    const BaseKeymap base = keymap_.base();
    write([&](KestrovaSettings& settings) { settings.setKeyOverrides(applied.overrides, base); });
    publish(notice_,
            std::optional(KeymapNotice{KeymapNotice::Summary{}, "Keys reset to " + std::string(name(base)),
                                       applied.undo, base}),
            Property::notice);
}

// Returns a copy, so callers can change it freely and then hand it to `update`; empty when no
// record has the id.
std::optional<QuickFile> SettingsModel::storedQuickFile(const std::string& id) const {
    const std::vector<QuickFile>& stored = settings_.quickFiles;
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [&id](const QuickFile& quickFile) { return quickFile.id == id; });
    return found == stored.end() ? std::nullopt : std::optional(*found);
}

SyncStamp SettingsModel::stampNow() const {
    return MacIdentity::stamp(ports_.clock.wallDate(), ports_.defaults);
}

void SettingsModel::startQuickFileRecording(QuickFileRecording::Target target) {
    publish(notice_, std::optional<KeymapNotice>(), Property::notice);
    publish(recording_, std::optional<KeymapRecording>(), Property::recording);
    std::string name;
    if (const auto* existing = std::get_if<QuickFileRecording::Target::Existing>(&target.value)) {
        const std::optional<QuickFile> stored = storedQuickFile(existing->id);
        if (!stored) {
            return;
        }
        name = stored->mailboxName();
    } else {
        name = std::get<QuickFileRecording::Target::NewShortcut>(target.value).mailbox.name();
    }
    publish(quickFileRecording_, std::optional(QuickFileRecording(std::move(target), std::move(name))),
            Property::quickFileRecording);
    installKeyMonitor();
}

// Feeds one press to a copy of the quick-file recording, then adds a shortcut for a new target or
// changes the key of an existing one.
void SettingsModel::heardForQuickFile(const KeyInput& input) {
    QuickFileRecording recording = *quickFileRecording_;
    const auto* existing = std::get_if<QuickFileRecording::Target::Existing>(&recording.target.value);
    std::vector<QuickFile> others = settings_.quickFiles;
    if (existing) {
        // The shortcut being recorded is left out, so its present key isn't held against it as
        // another shortcut's.
        std::erase_if(others,
                      [existing](const QuickFile& quickFile) { return quickFile.id == existing->id; });
    }
    const QuickFileRecording::Step step = recording.handle(input, others);
    if (step.as<QuickFileRecording::Step::Recording>()) {
        publish(quickFileRecording_, std::optional(std::move(recording)), Property::quickFileRecording);
        return;
    }
    cancelRecording();
    const auto* finished = step.as<QuickFileRecording::Step::Finished>();
    if (!finished) {
        return;
    }
    if (!existing) {
        // The mailbox comes from the local copy, since the member was emptied by
        // `cancelRecording`. An existing shortcut is looked up again by id, and nothing is written
        // if its record is gone.
        put(std::get<QuickFileRecording::Target::NewShortcut>(recording.target.value).mailbox,
            finished->payload);
    } else if (std::optional<QuickFile> stored = storedQuickFile(existing->id)) {
        stored->key = finished->payload;
        update(*stored);
    }
}

void SettingsModel::closeQuickFileChooser() {
    publish(quickFileChoice_, std::optional<QuickFileChoice>(), Property::quickFileChoice);
}

void SettingsModel::chooseQuickFileMailbox(const MailboxEntry& entry) {
    // Copied first, because the chooser is closed before the choice is acted on.
    const std::optional<QuickFileChoice> choice = quickFileChoice_;
    if (!choice) {
        return;
    }
    publish(quickFileChoice_, std::optional<QuickFileChoice>(), Property::quickFileChoice);
    if (const auto* replace = choice->as<QuickFileChoice::Replace>()) {
        // Only the mailbox changes; the shortcut keeps its id, key and other options.
        if (std::optional<QuickFile> stored = storedQuickFile(replace->id)) {
            stored->mailbox = entry.path;
            update(*stored);
        }
    } else {
        addQuickFile(entry);
    }
}

// With a free key to suggest, the shortcut is stored at once. Otherwise nothing is stored until
// the user has recorded a key for it.
void SettingsModel::addQuickFile(const MailboxEntry& entry) {
    if (const std::optional<KeyBinding> suggestion =
            QuickFileRules::suggestedKey(settings_.quickFiles, keymap_)) {
        put(entry, *suggestion);
    } else {
        startQuickFileRecording(QuickFileRecording::Target::newShortcut(entry));
    }
}

void SettingsModel::put(const MailboxEntry& entry, const KeyBinding& key) {
    // One stamp serves both fields, so a new record's creation time equals the time of its first
    // stamp.
    const SyncStamp stamp = stampNow();
    const QuickFile quickFile{.id = MacIdentity::newID(),
                              .mailbox = entry.path,
                              .mode = QuickFileMode::move,
                              .marksRead = false,
                              .flag = std::nullopt,
                              .key = key,
                              .created = stamp.at,
                              .stamp = stamp};
    write([&quickFile](KestrovaSettings& settings) { settings.putQuickFile(quickFile); });
}

// Stores an edited shortcut under a fresh stamp, but only if the record still exists and something
// in it differs.
void SettingsModel::update(const QuickFile& quickFile) {
    const std::optional<QuickFile> stored = storedQuickFile(quickFile.id);
    if (!stored) {
        return;
    }
    QuickFile edited = quickFile;
    // With equal stamps the comparison sees only the user's fields. Choosing the mailbox a
    // shortcut already has therefore writes nothing and leaves its stamp as it was.
    edited.stamp = stored->stamp;
    if (edited == *stored) {
        return;
    }
    edited.stamp = stampNow();
    write([&edited](KestrovaSettings& settings) { settings.putQuickFile(edited); });
}

void SettingsModel::deleteQuickFile(const std::string& shortcut) {
    // A copy: the id may live in the record the store is about to replace.
    const std::string id = shortcut;
    // A recording or chooser open for this shortcut would be left pointing at a deleted id. Those
    // open for other shortcuts stay.
    if (quickFileRecording_ && quickFileRecording_->target == QuickFileRecording::Target::existing(id)) {
        cancelRecording();
    }
    if (quickFileChoice_ == QuickFileChoice::replace(id)) {
        publish(quickFileChoice_, std::optional<QuickFileChoice>(), Property::quickFileChoice);
    }
    const SyncStamp stamp = stampNow();
    // The deletion carries a stamp of its own, as an edit does.
    write([&id, &stamp](KestrovaSettings& settings) { settings.deleteQuickFile(id, stamp); });
}

bool SettingsModel::isMissing(const QuickFile& quickFile) const {
    // Matched by mailbox name, so a reported name marks every shortcut that files there, whatever
    // the mailbox list says.
    if (reportedMissing_.contains(quickFile.mailboxName())) {
        return true;
    }
    // No list, or an empty one, says nothing about the mailbox, so the shortcut isn't marked.
    if (!filingMailboxes_ || filingMailboxes_->empty()) {
        return false;
    }
    return !QuickFileRules::isListed(quickFile.mailbox, *filingMailboxes_);
}

} // namespace kestrova
