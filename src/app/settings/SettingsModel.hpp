#pragma once

// The settings record behind the Settings window, the pane it shows, and one writer per setting.
// Panes change settings only through it; it writes every change through the settings store, whose
// change comes back through `settingsChanged`, so the model always shows what is stored, whoever
// changed it. A write the store cannot save changes nothing, so that the record in force, and so
// every control, is what is stored and what the next start reads, and the user is told. What a pane
// shows beyond the record lives in that pane's own model. Main thread only.

#include "app/settings/SettingsKeyRecorder.hpp"
#include "app/settings/SettingsPaneID.hpp"
#include "app/settings/SettingsWriteAlert.hpp"
#include "core/filing/QuickFile.hpp"
#include "core/keymap/KeyOverrides.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "engine/settings/SettingsStore.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class SettingsModel {
    struct Passkey {};

public:
    /// The published properties, in declaration order.
    enum class Property { pane, settings, keymap };
    /// Told which property is about to change, before the new value is stored, and only when it
    /// changes.
    using Observer = std::function<void(Property)>;

    /// A change of pane ends any recording of `recorder`; `writes` hears the answer of every write.
    static std::shared_ptr<SettingsModel> make(std::shared_ptr<SettingsStore> store,
                                               std::shared_ptr<SettingsKeyRecorder> recorder,
                                               std::shared_ptr<SettingsWriteAlert> writes);
    SettingsModel(Passkey, std::shared_ptr<SettingsStore> store,
                  std::shared_ptr<SettingsKeyRecorder> recorder, std::shared_ptr<SettingsWriteAlert> writes);
    SettingsModel(const SettingsModel&) = delete;
    SettingsModel& operator=(const SettingsModel&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    SettingsPaneID pane() const { return pane_; }
    const KestrovaSettings& settings() const { return settings_; }
    /// The keymap in force, derived from `settings`.
    const EffectiveKeymap& keymap() const { return keymap_; }

    /// A different pane cancels any recording.
    void setPane(SettingsPaneID pane);
    /// The record just stored; an equal one changes nothing, one with the same keys keeps the
    /// keymap.
    void settingsChanged(const KestrovaSettings& settings);

    // One writer per setting.

    void setEnabled(bool on);
    void setShowsMenuBarIcon(bool on);
    void setCommandLogEnabled(bool on);
    void setBaseKeymap(BaseKeymap keymap);
    void setSendKey(SendKey key);
    void setAfterArchive(AfterArchive after);
    void setInboxZeroMode(bool on);
    void setReplyKey(ReplyKey key);
    void setShowsPrefixHUD(bool on);
    void setReplyLaterFlag(FlagColor flag);
    void setReplyLaterArchives(bool on);
    /// A mailbox's display path, or none.
    void setArchiveMailbox(const std::optional<std::vector<std::string>>& path);
    /// The key and ⌘-shortcut changes of `keymap`.
    void setKeyOverrides(const KeyOverrides& overrides, BaseKeymap keymap);
    /// Adds the filing shortcut, or replaces the one with its id.
    void putQuickFile(const QuickFile& quickFile);
    void deleteQuickFile(const std::string& id, const SyncStamp& stamp);

private:
    void write(const SettingsStore::Change& change);

    std::shared_ptr<SettingsStore> store_;
    std::shared_ptr<SettingsKeyRecorder> recorder_;
    std::shared_ptr<SettingsWriteAlert> writes_;
    Observer observer_;

    SettingsPaneID pane_ = SettingsPaneID::kestrova;
    KestrovaSettings settings_;
    EffectiveKeymap keymap_;
};

} // namespace kestrova
