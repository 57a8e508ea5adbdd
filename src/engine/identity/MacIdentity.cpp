#include "engine/identity/MacIdentity.hpp"

#include "core/stamps/SyncClock.hpp"
#include "core/sync/SyncLedger.hpp"
#include "platform/system/Uuid.hpp"

#include <atomic>
#include <cstdint>
#include <fmt/format.h>

namespace kestrova::MacIdentity {

std::string newID() {
    if (auto uuid = platform::newUuid()) {
        return *uuid;
    }
    // Only when the kernel gives no random bytes: still unique within this process.
    static std::atomic<std::uint64_t> counter = 0;
    return fmt::format("00000000-0000-4000-8000-{:012X}", ++counter);
}

std::string macID(platform::UserDefaults& defaults) {
    const std::string key(ledgerKey);
    const std::optional<PropertyList> stored = defaults.value(key);
    const SyncLedger ledger = SyncLedger::fromPropertyList(stored, newID);
    if (!stored) {
        defaults.setValue(key, ledger.propertyList());
    }
    return ledger.macID;
}

SyncStamp stamp(const SyncStamp* held, double now, platform::UserDefaults& defaults) {
    return {SyncClock::changeTime(held, now), macID(defaults)};
}

} // namespace kestrova::MacIdentity
