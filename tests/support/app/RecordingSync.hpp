/*
 * Imitates settings sync without any cloud: the test sets the availability, the status and whether
 * writes are refused, and the journal shows what was asked. Turning sync on or off updates the
 * stored state but does not call `statusChanged`; a test that wants the listener told must call
 * it.
 */
#pragma once

#include "app/settings/AppSettingsSync.hpp"
#include "support/app/Journal.hpp"

#include <cstddef>
#include <functional>
#include <set>
#include <string>

namespace kestrova::fixtures {

class RecordingSync final : public AppSettingsSync {
public:
    explicit RecordingSync(Journal& journal) : journal_(journal) {}

    std::set<std::string> snippetIDsInCloud() const override { return {}; }
    bool isSyncingNow() const override { return false; }
    bool isAvailable() const override { return available; }
    bool isOn() const override { return on; }
    std::size_t snippetKeyCap() const override { return 0; }
    SyncStatus status() const override { return current; }
    void setOnStatusChange(std::function<void(const SyncStatus&)> onStatusChange) override {
        journal_.note("sync.onStatusChange");
        statusChanged = std::move(onStatusChange);
    }
    void settingsChanged(const KestrovaSettings&) override { journal_.note("sync.settingsChanged"); }
    void start() override { journal_.note("sync.start"); }
    /// Turning on connects at once to `afterTurningOn`; nothing changes while `refusesWrites`.
    bool setOn(bool value) override {
        // Noted before the refusal check, so a refused attempt still appears in the journal.
        journal_.note(value ? "sync.setOn true" : "sync.setOn false");
        if (refusesWrites) {
            return false;
        }
        on = value;
        // With the default fields, `setOn(true)` gives Synced and `setOn(false)` gives Off.
        // Setting `afterTurningOn` first makes turning on lead to another status.
        current = value ? afterTurningOn : SyncStatus{SyncStatus::Off{}};
        return true;
    }
    /// Answers false while `refusesWrites`.
    bool choose(SettingsSync::Choice choice) override {
        journal_.note(choice == SettingsSync::Choice::useICloud ? "sync.choose useICloud"
                                                                : "sync.choose replaceICloud");
        if (refusesWrites) {
            return false;
        }
        // An accepted choice changes neither `on` nor `current`.
        return true;
    }

    std::function<void(const SyncStatus&)> statusChanged;
    // Only reported by `isAvailable`; `setOn` does not consult it.
    bool available = false;
    bool on = false;
    bool refusesWrites = false;
    SyncStatus current{SyncStatus::Off{}};
    SyncStatus afterTurningOn{SyncStatus::Synced{}};

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
