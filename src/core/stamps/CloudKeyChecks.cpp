#include "core/stamps/CloudKeyChecks.hpp"

namespace kestrova::CloudKeyChecks {

bool mayReplace(const SyncStamp& local, const PropertyList* cloud, const std::optional<SyncStamp>& held) {
    if (!cloud || SyncStamp::damagedTime(*cloud)) {
        return true;
    }
    return held && *held < local;
}

} // namespace kestrova::CloudKeyChecks
