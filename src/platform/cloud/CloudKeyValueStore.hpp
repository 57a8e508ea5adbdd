#pragma once

// The key-value store port: a small dictionary of property-list values shared by the user's
// machines. A write answers whether the store took it; one past the store's limits comes back later
// as a `quotaViolation` report as well. Reports run on the main queue, and a released store reports
// nothing.

#include "core/support/PropertyList.hpp"
#include "platform/cloud/CloudChangeReason.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

class CloudKeyValueStore {
public:
    /// Told why values changed and which keys (empty when the store does not say).
    using ChangeHandler = std::function<void(CloudChangeReason, const std::vector<std::string>& keys)>;
    using AccountHandler = std::function<void()>;

    virtual ~CloudKeyValueStore() = default;

    virtual std::optional<PropertyList> object(const std::string& key) const = 0;
    /// False when the value was not stored: past the limits, or the store could not write it.
    virtual bool set(const PropertyList& value, const std::string& key) = 0;
    virtual void removeObject(const std::string& key) = 0;
    /// Every key held, in no particular order.
    virtual std::vector<std::string> keys() const = 0;
    /// Asks the store to exchange with the other machines; false when it cannot be used.
    virtual bool synchronize() = 0;
    virtual bool isSignedIn() const = 0;
    /// Whether another machine runs an earlier version that does not take this machine's changes.
    virtual bool earlierVersionWrites() const { return false; }
    /// Whether another machine writes under this machine's id.
    virtual bool idSharedElsewhere() const { return false; }

    const ChangeHandler& onChange() const { return onChange_; }
    void setOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    const AccountHandler& onAccountChange() const { return onAccountChange_; }
    void setOnAccountChange(AccountHandler handler) { onAccountChange_ = std::move(handler); }

private:
    ChangeHandler onChange_;
    AccountHandler onAccountChange_;
};

} // namespace kestrova::platform
