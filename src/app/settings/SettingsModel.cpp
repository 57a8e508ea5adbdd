/*
 * Holds a copy of the stored record and the keymap derived from it, and publishes both as the
 * store's record changes. The settings writers do not touch that copy: each wraps its edit in a
 * closure, hands it to `write`, and relies on `settingsChanged` to bring the result back. The pane
 * is the exception, being held here alone and changed directly.
 */
#include "app/settings/SettingsModel.hpp"

#include "app/settings/ModelPublishing.hpp"

namespace kestrova {

std::shared_ptr<SettingsModel> SettingsModel::make(std::shared_ptr<SettingsStore> store,
                                                   std::shared_ptr<SettingsKeyRecorder> recorder,
                                                   std::shared_ptr<SettingsWriteAlert> writes) {
    return std::make_shared<SettingsModel>(Passkey{}, std::move(store), std::move(recorder),
                                           std::move(writes));
}

// The order of the members matters here: `settings_` is read through `store_`, and `keymap_` is
// derived from `settings_`, so they must stay declared in that order. The parameter `store` is
// already moved from by then.
SettingsModel::SettingsModel(Passkey, std::shared_ptr<SettingsStore> store,
                             std::shared_ptr<SettingsKeyRecorder> recorder,
                             std::shared_ptr<SettingsWriteAlert> writes)
    : store_(std::move(store)), recorder_(std::move(recorder)), writes_(std::move(writes)),
      settings_(store_->current()), keymap_(settings_.effectiveKeymap()) {}

void SettingsModel::setPane(SettingsPaneID pane) {
    // Choosing the pane already shown leaves a running recording alone.
    if (pane == pane_) {
        return;
    }
    // Ended before the pane changes, so the recording's owner is told while `pane()` still gives
    // the old pane.
    recorder_->cancel();
    publishChange(observer_, pane_, pane, Property::pane);
}

void SettingsModel::settingsChanged(const KestrovaSettings& settings) {
    if (settings == settings_) {
        return;
    }
    // The keymap goes first, so an observer told of the settings change already finds the matching
    // keymap. During the keymap's own notice, `settings()` still gives the old record.
    if (!settings_.sameKeys(settings)) {
        publishChange(observer_, keymap_, settings.effectiveKeymap(), Property::keymap);
    }
    publishChange(observer_, settings_, settings, Property::settings);
}

void SettingsModel::write(const SettingsStore::Change& change) {
    // The store reports the change back through `settingsChanged` before it returns.
    writes_->write(*store_, change);
}

// The closure edits the record the store passes in, not `settings_`, and sets one field, so the
// others keep the store's values. The writers below work the same way.
void SettingsModel::setEnabled(bool on) {
    write([on](KestrovaSettings& settings) { settings.isEnabled = on; });
}

void SettingsModel::setShowsMenuBarIcon(bool on) {
    write([on](KestrovaSettings& settings) { settings.showsMenuBarIcon = on; });
}

void SettingsModel::setCommandLogEnabled(bool on) {
    write([on](KestrovaSettings& settings) { settings.commandLogEnabled = on; });
}

void SettingsModel::setBaseKeymap(BaseKeymap keymap) {
    write([keymap](KestrovaSettings& settings) { settings.keymap = keymap; });
}

void SettingsModel::setSendKey(SendKey key) {
    write([key](KestrovaSettings& settings) { settings.sendKey = key; });
}

void SettingsModel::setAfterArchive(AfterArchive after) {
    write([after](KestrovaSettings& settings) { settings.afterArchive = after; });
}

void SettingsModel::setInboxZeroMode(bool on) {
    write([on](KestrovaSettings& settings) { settings.inboxZeroMode = on; });
}

void SettingsModel::setReplyKey(ReplyKey key) {
    write([key](KestrovaSettings& settings) { settings.replyKey = key; });
}

void SettingsModel::setShowsPrefixHUD(bool on) {
    write([on](KestrovaSettings& settings) { settings.showsPrefixHUD = on; });
}

void SettingsModel::setReplyLaterFlag(FlagColor flag) {
    write([flag](KestrovaSettings& settings) { settings.replyLaterFlag = flag; });
}

void SettingsModel::setReplyLaterArchives(bool on) {
    write([on](KestrovaSettings& settings) { settings.replyLaterArchives = on; });
}

// Captured by reference, which is enough because the change is applied before `write` returns. An
// empty optional clears the stored mailbox.
void SettingsModel::setArchiveMailbox(const std::optional<std::vector<std::string>>& path) {
    write([&path](KestrovaSettings& settings) { settings.archiveMailbox = path; });
}

// The keymap is named by the caller instead of taken from the record, so the overrides go to that
// keymap even if another one is in force.
void SettingsModel::setKeyOverrides(const KeyOverrides& overrides, BaseKeymap keymap) {
    write([&](KestrovaSettings& settings) { settings.setKeyOverrides(overrides, keymap); });
}

void SettingsModel::putQuickFile(const QuickFile& quickFile) {
    write([&quickFile](KestrovaSettings& settings) { settings.putQuickFile(quickFile); });
}

void SettingsModel::deleteQuickFile(const std::string& shortcut, const SyncStamp& stamp) {
    // A copy: the id may live in the record the store is about to replace.
    const std::string id = shortcut;
    write([&id, &stamp](KestrovaSettings& settings) { settings.deleteQuickFile(id, stamp); });
}

} // namespace kestrova
