#pragma once

// The user-defaults port: one domain of property-list values by key. Observers are told which key
// changed, on a queue each of them names, whichever thread made the change (a writer of this
// process, or a background thread that noticed a write by another process).

#include "core/support/PropertyList.hpp"
#include "platform/dispatch/WorkQueue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

class UserDefaults {
public:
    /// Told the key whose value changed (set, replaced or removed).
    using KeyObserver = std::function<void(const std::string& key)>;

    /// A change worked out from the values as stored: what to set, and what to remove after.
    struct Edit {
        PropertyList::Dictionary values;
        std::vector<std::string> removedKeys;
    };
    /// The stored value of a key, or nothing.
    using Stored = std::function<std::optional<PropertyList>(const std::string& key)>;
    using Editor = std::function<Edit(const Stored& stored)>;

    /// Keeps an observation alive; destroying it (or calling `stop`) ends it: reports still waiting
    /// on the observer's queue are dropped. Stopping never waits, so a report already running on
    /// another thread may finish after `stop` has returned. It may outlive the defaults it came from.
    class Observation {
    public:
        Observation() = default;
        explicit Observation(std::function<void()> stop) : stop_(std::move(stop)) {}
        Observation(Observation&& other) noexcept;
        Observation& operator=(Observation&& other) noexcept;
        Observation(const Observation&) = delete;
        Observation& operator=(const Observation&) = delete;
        ~Observation() { stop(); }

        void stop();

    private:
        std::function<void()> stop_;
    };

    virtual ~UserDefaults() = default;

    /// The stored value, or nothing when the key has none.
    virtual std::optional<PropertyList> value(const std::string& key) const = 0;
    /// Stores every value of `values` under its key and removes `removedKeys` (after the values, so
    /// a key in both ends up removed) in one transaction: another reader sees all of it or none.
    /// False when it could not be stored, and then nothing changed: a value the store cannot hold
    /// or read back, or a write that failed.
    virtual bool setValues(const PropertyList::Dictionary& values,
                           const std::vector<std::string>& removedKeys) = 0;
    /// Works the change out from the values as stored and stores it, with no other writer's
    /// change between the reading and the writing, so that a change of one entry of a list keeps
    /// what another writer did to the others. `editor` may run more than once and must not use
    /// these defaults. False as for `setValues`.
    virtual bool edit(const Editor& editor);
    /// Stores `value` under `key`; false when it could not be stored (the old value stays).
    bool setValue(const std::string& key, const PropertyList& value) { return setValues({{key, value}}, {}); }
    /// Removes the key's value; false when the removal could not be stored.
    bool removeValue(const std::string& key) { return setValues({}, {key}); }
    /// When the stored values were last written before these defaults first read them, in seconds
    /// since 1970; nothing when that is not known. A change saved then and not yet acted on (the
    /// program stopped in between) dates from it.
    virtual std::optional<double> writtenBeforeOpening() const { return std::nullopt; }
    /// Takes in what other processes have written and not yet been noticed, reporting what changed,
    /// so that the next reads are current. Storage that is always current does nothing.
    virtual void synchronize() {}
    /// Posts `observer` with the key onto `queue` each time the value of one of `keys` changes. A
    /// write that leaves the value as it was is not reported. An observer that throws is reported
    /// to the system log and keeps observing.
    [[nodiscard]] virtual Observation observe(std::vector<std::string> keys, std::shared_ptr<WorkQueue> queue,
                                              KeyObserver observer) = 0;
};

} // namespace kestrova::platform
