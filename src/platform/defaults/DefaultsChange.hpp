#pragma once

// What a write does to a domain's entries, shared by the user-defaults implementations.

#include "core/support/PropertyList.hpp"

#include <string>
#include <vector>

namespace kestrova::platform::DefaultsChange {

/// `entries` with every value of `values` set, then every key of `removedKeys` removed.
PropertyList::Dictionary applied(PropertyList::Dictionary entries, const PropertyList::Dictionary& values,
                                 const std::vector<std::string>& removedKeys);
/// The keys whose value differs between the two, in ascending order.
std::vector<std::string> changedKeys(const PropertyList::Dictionary& before,
                                     const PropertyList::Dictionary& after);

} // namespace kestrova::platform::DefaultsChange
