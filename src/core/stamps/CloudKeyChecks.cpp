#include "core/stamps/CloudKeyChecks.hpp"

namespace kestrova::CloudKeyChecks {

bool mayReplace(const SyncStamp& local, const PropertyList* cloud, const std::optional<SyncStamp>& held) {
    if (!cloud) {
        return true;
    }
    if (held) {
        return *held < local;
    }
    // A stamp that reads but a record that does not may be a newer version's: it stays.
    return !SyncStamp::fromPropertyList(*cloud);
}

} // namespace kestrova::CloudKeyChecks
