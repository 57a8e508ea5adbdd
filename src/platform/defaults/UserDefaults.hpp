#pragma once

// The user-defaults port: one domain of property-list values by key, with observers that are told
// which key changed, on whichever thread made the change (a writer of this process, or a
// background thread that noticed a write by another process).

#include "core/support/PropertyList.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

class UserDefaults {
public:
    /// Told the key whose value changed (set, replaced or removed).
    using KeyObserver = std::function<void(const std::string& key)>;

    /// Keeps an observation alive; destroying it (or calling `stop`) ends it. Once `stop` has
    /// returned, the observer is not called again, and it is not running on another thread.
    /// It may outlive the defaults it came from.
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
    /// Stores `value` under `key`; false when it could not be stored (the old value stays).
    virtual bool setValue(const std::string& key, const PropertyList& value) = 0;
    /// Removes the key's value; false when the removal could not be stored.
    virtual bool removeValue(const std::string& key) = 0;
    /// Takes in what other processes have written and not yet been noticed, reporting what changed,
    /// so that the next reads are current. Storage that is always current does nothing.
    virtual void synchronize() {}
    /// Calls `observer` with the key each time the value of one of `keys` changes. A write that
    /// leaves the value as it was is not reported.
    [[nodiscard]] virtual Observation observe(std::vector<std::string> keys, KeyObserver observer) = 0;
};

} // namespace kestrova::platform
