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

platform::UserDefaults::KeyObserver
SettingsStore::reportHandler(std::weak_ptr<SettingsStore> weak,
                             std::shared_ptr<platform::MainQueue> mainQueue) {
    // Which key changed does not matter: every report re-reads the whole record.
    return [weak = std::move(weak), mainQueue = std::move(mainQueue)](const std::string&) {
        if (mainQueue->isMainThread()) {
            if (auto store = weak.lock()) {
                store->changeReportedOnMainThread();
            }
            return;
        }
        // The store is not touched off the main thread; the reload finds it there if it still exists.
        mainQueue->async([weak] {
            if (auto store = weak.lock()) {
                store->reload();
            }
        });
    };
}

void SettingsStore::startObserving() {
    observation_ =
        defaults_->observe(KestrovaSettings::Key::all(), reportHandler(weak_from_this(), mainQueue_));
}

void SettingsStore::changeReportedOnMainThread() {
    if (!writing_) {
        reload();
    }
}

KestrovaSettings SettingsStore::readRecord() const {
    return KestrovaSettings::fromPreferences(
        [this](const std::string& key) { return defaults_->value(key); });
}

void SettingsStore::update(const Change& change) {
    // Start from the defaults, not from `current`, and from the storage itself, not from what the
    // defaults last noticed: another process's fresh write would otherwise be written over with
    // the old value.
    defaults_->synchronize();
    KestrovaSettings changed = readRecord();
    change(changed);
    const bool wasWriting = std::exchange(writing_, true);
    for (const auto& [key, value] : changed.preferenceValues()) {
        // A value the defaults do not keep simply reads back as what they hold.
        defaults_->setValue(key, value);
    }
    writing_ = wasWriting;
    reload();
}

void SettingsStore::reload() {
    KestrovaSettings fresh = readRecord();
    if (fresh == current_) {
        return;
    }
    current_ = std::move(fresh);
    // Copies, so that the listener may replace itself or update the store while it runs.
    const Listener listener = onChange_;
    const KestrovaSettings record = current_;
    if (listener) {
        listener(record);
    }
}

} // namespace kestrova
