// Settings sync: the ledger and a record write a stored form that reads back the same, and a
// synced setting's value read from iCloud applies only when it can be read, then writes a value
// that applies the same.

#include "FuzzCheck.hpp"
#include "PropertyListInput.hpp"
#include "core/stamps/SyncRecord.hpp"
#include "core/sync/SyncLedger.hpp"
#include "core/sync/SyncedSetting.hpp"

namespace {

// Runs two checks on each entry of the input: its value as a ledger and as a record, then as the
// cloud value of a synced setting. Applying starts from the defaults, so a refused value must
// leave them untouched, while an accepted one is written out and applied to fresh defaults for
// comparison.
void checkApplying(const kestrova::SyncedSetting& setting, const kestrova::PropertyList& value) {
    using kestrova::KestrovaSettings;
    const KestrovaSettings defaults = KestrovaSettings::defaults();
    KestrovaSettings applied = defaults;
    if (!setting.apply(value, applied)) {
        kestrova::fuzz::require(applied == defaults, "a refused value changed the settings");
        return;
    }
    kestrova::fuzz::require(setting.canRead(value), "a value applied that cannot be read");
    KestrovaSettings again = defaults;
    // The comparison is the setting's own, made between two results that both began as the
    // defaults.
    kestrova::fuzz::require(setting.apply(setting.value(applied), again) && setting.same(again, applied),
                            "an applied setting's value applies otherwise");
    (void)setting.keepingUnknown(value, setting.value(applied));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const PropertyList::Dictionary entries = fuzz::storedEntries(bytes, size);
    // A constant ID keeps two reads of one ledger comparable where an ID has to be made up.
    const SyncLedger::NewID newID = [] { return std::string("new-mac"); };

    const auto checkLedger = [&newID](const PropertyList& stored) {
        const SyncLedger ledger = SyncLedger::fromPropertyList(stored, newID);
        fuzz::require(SyncLedger::fromPropertyList(ledger.propertyList(), newID) == ledger,
                      "a sync ledger reads back otherwise");
    };
    // The whole dictionary is tried as a ledger too, not just the values inside it.
    checkLedger(PropertyList(entries));

    for (const auto& [key, value] : entries) {
        checkLedger(value);
        const auto record = SyncRecord::fromPropertyList(value);
        if (record) {
            fuzz::require(SyncRecord::fromPropertyList(record->propertyList()) == record,
                          "a sync record reads back otherwise");
        }
        // A value that reads as a record is unwrapped first; otherwise the raw value is applied as
        // it stands.
        const PropertyList& cloudValue = record ? record->value : value;
        if (const auto setting = SyncedSetting::fromCloudKey(key)) {
            fuzz::require(setting->cloudKey() == key, "a synced setting's key reads back otherwise");
            checkApplying(*setting, cloudValue);
        } else {
            // When the key names no synced setting, the value is tried on every one, so an input
            // need not hit a valid key to reach them.
            for (const SyncedSetting& each : SyncedSetting::allCases()) {
                checkApplying(each, cloudValue);
            }
        }
    }
    return 0;
}
