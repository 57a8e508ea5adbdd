#include "engine/settings/SettingsStore.hpp"

#include <string>
#include <utility>

namespace kestrova {

std::shared_ptr<SettingsStore> SettingsStore::make(std::shared_ptr<platform::UserDefaults> defaults,
                                                   std::shared_ptr<platform::MainQueue> mainQueue) {
    auto store = std::make_shared<SettingsStore>(Passkey{}, std::move(defaults), std::move(mainQueue));
    // Observe before reading, so that no outside write falls between the two unnoticed.
    store->startObserving();
    store->current_ = store->readRecord();
    return store;
}

SettingsStore::SettingsStore(Passkey, std::shared_ptr<platform::UserDefaults> defaults,
                             std::shared_ptr<platform::MainQueue> mainQueue)
    : defaults_(std::move(defaults)), mainQueue_(std::move(mainQueue)) {}

void SettingsStore::startObserving() {
    // Which key changed does not matter: every report re-reads the whole record. The report may
    // arrive after the store is gone.
    observation_ = defaults_->observe(KestrovaSettings::Key::all(), mainQueue_,
                                      [weak = weak_from_this()](const std::string&) {
                                          if (auto store = weak.lock()) {
                                              store->reload();
                                          }
                                      });
}

KestrovaSettings SettingsStore::readRecord() const {
    return KestrovaSettings::fromPreferences(
        [this](const std::string& key) { return defaults_->value(key); });
}

bool SettingsStore::update(const Change& change, const Along& along) {
    // Worked out from the storage itself as it is under its lock, not from `current` nor from what
    // the defaults last noticed: another process's write is never written over with an old value.
    const bool saved = defaults_->edit([&](const platform::UserDefaults::Stored& stored) {
        KestrovaSettings changed = KestrovaSettings::fromPreferences(stored);
        const PropertyList::Dictionary read = changed.preferenceValues();
        change(changed);
        PropertyList::Dictionary values = changed.preferenceValues();
        // Only what the change alters, so that what another process wrote of the other keys stands.
        std::erase_if(values, [&read](const auto& entry) {
            const auto found = read.find(entry.first);
            return found != read.end() && found->second == entry.second;
        });
        if (along) {
            values.merge(along(changed, stored));
        }
        return platform::UserDefaults::Edit{std::move(values), {}};
    });
    if (!saved) {
        // Held nowhere else: a change kept only in memory would reach the engine and the other
        // machines, though the next start never sees it.
        return false;
    }
    reload();
    return true;
}

void SettingsStore::reload() {
    adopt(readRecord());
}

void SettingsStore::adopt(KestrovaSettings record) {
    if (record == current_) {
        return;
    }
    current_ = std::move(record);
    // Copies, so that the listener may replace itself or update the store while it runs.
    const Listener listener = onChange_;
    const KestrovaSettings copy = current_;
    if (listener) {
        listener(copy);
    }
}

} // namespace kestrova
