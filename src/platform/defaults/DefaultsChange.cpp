/*
 * Computes in memory what a settings write leaves behind and which keys differ between two states,
 * keeping nothing between calls.
 */
#include "platform/defaults/DefaultsChange.hpp"

#include <set>

namespace kestrova::platform::DefaultsChange {

PropertyList::Dictionary applied(PropertyList::Dictionary entries, const PropertyList::Dictionary& values,
                                 const std::vector<std::string>& removedKeys) {
    for (const auto& [key, value] : values) {
        entries.insert_or_assign(key, value);
    }
    // Removal comes last, so a key both set and removed ends up absent; erasing an unknown key
    // does nothing.
    for (const auto& key : removedKeys) {
        entries.erase(key);
    }
    return entries;
}

std::vector<std::string> changedKeys(const PropertyList::Dictionary& before,
                                     const PropertyList::Dictionary& after) {
    std::set<std::string> keys;
    for (const auto& [key, value] : before) {
        auto found = after.find(key);
        if (found == after.end() || found->second != value) {
            keys.insert(key);
        }
    }
    // Only added keys are left to find: {a:1, b:2} against {b:3, c:4} gave a and b above, and
    // gives c here.
    for (const auto& [key, value] : after) {
        if (!before.contains(key)) {
            keys.insert(key);
        }
    }
    return {keys.begin(), keys.end()};
}

} // namespace kestrova::platform::DefaultsChange
