#pragma once

#include "core/settings/KestrovaSettings.hpp"
#include "core/support/PropertyList.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <functional>
#include <memory>

namespace kestrova {

/// The live settings record, kept in step with the user defaults: every change of one of its keys,
/// from this process or another, re-reads the whole record, and the one listener hears of each
/// record that differs from the last. Belongs to the main thread; the defaults post their change
/// reports onto the main queue, so a listener never runs in the middle of a change. Shared-owned,
/// so that work queued for it can tell when it is gone.
class SettingsStore : public std::enable_shared_from_this<SettingsStore> {
    struct Passkey {};

public:
    using Listener = std::function<void(const KestrovaSettings&)>;
    using Change = std::function<void(KestrovaSettings&)>;
    /// Further defaults values, made from the record as changed and the values as stored, to write
    /// with the change.
    using Along = std::function<PropertyList::Dictionary(const KestrovaSettings&,
                                                         const platform::UserDefaults::Stored&)>;

    /// Reads the record and starts observing at once; no listener is called.
    static std::shared_ptr<SettingsStore> make(std::shared_ptr<platform::UserDefaults> defaults,
                                               std::shared_ptr<platform::MainQueue> mainQueue);

    SettingsStore(Passkey, std::shared_ptr<platform::UserDefaults> defaults,
                  std::shared_ptr<platform::MainQueue> mainQueue);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The record as last read from the defaults.
    KestrovaSettings current() const { return current_; }

    const Listener& onChange() const { return onChange_; }
    void setOnChange(Listener listener) { onChange_ = std::move(listener); }

    /// Writes, or changes nothing. Applies `change` to the record as the defaults hold it under
    /// their lock and writes the keys it alters in one write, then reloads: `current` becomes what
    /// reads back, and the listener hears once if that differs. False when the write failed: then
    /// `current` stays as it was and the listener hears nothing. What `along` makes goes in the
    /// same write, so that no stop between two writes leaves the record without it. `change` and
    /// `along` may run more than once and must not use the defaults.
    bool update(const Change& change, const Along& along = {});
    /// Re-reads the record; when it differs from `current`, takes it and tells the listener.
    void reload();

private:
    void startObserving();
    KestrovaSettings readRecord() const;
    /// Takes `record` as current and tells the listener when it differs.
    void adopt(KestrovaSettings record);

    std::shared_ptr<platform::UserDefaults> defaults_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    KestrovaSettings current_;
    Listener onChange_;
    // Last, so that observing ends before anything else goes.
    platform::UserDefaults::Observation observation_;
};

} // namespace kestrova
