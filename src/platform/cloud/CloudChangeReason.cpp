/*
 * Maps an optional integer code to an enumerator, range-checked before the cast.
 */
#include "platform/cloud/CloudChangeReason.hpp"

namespace kestrova::platform {

CloudChangeReason cloudChangeReason(std::optional<std::int64_t> code) {
    // accountChange must stay the last enumerator, or valid codes would become server.
    if (!code || *code < 0 || *code > static_cast<std::int64_t>(CloudChangeReason::accountChange)) {
        return CloudChangeReason::server;
    }
    return static_cast<CloudChangeReason>(*code);
}

} // namespace kestrova::platform
