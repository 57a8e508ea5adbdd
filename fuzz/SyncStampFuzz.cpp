// Sync records come from other machines, whose stamps may be anything: in the future, negative,
// huge, not a number or no number at all. A setting record, a snippet, a filing shortcut, a
// deletion marker or a ledger entry reads only with a stamp whose time is a time, which orders
// against any other and leaves room for a later change, and reads back the same from its stored
// form and from the file the cloud folder holds.
// The input: the kind of record, then how its "at", "by" and "created" are given and their bytes.

#include "FuzzBytes.hpp"
#include "FuzzCheck.hpp"
#include "core/filing/QuickFileSyncState.hpp"
#include "core/stamps/SyncClock.hpp"
#include "core/stamps/SyncRecord.hpp"
#include "core/sync/SnippetEntry.hpp"
#include "core/sync/SyncLedger.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace kestrova;

constexpr double present = 1'700'000'000;
constexpr double year = 365.25 * 24 * 3600;

std::uint64_t eightBytes(fuzz::FuzzBytes& input) {
    std::uint64_t bits = 0;
    for (int index = 0; index < 8; ++index) {
        bits = bits << 8 | input.next();
    }
    return bits;
}

/// A stamp's time as a machine may write it; nothing leaves the field out.
std::optional<PropertyList> oddTime(fuzz::FuzzBytes& input) {
    static constexpr std::array<double, 16> chosen{
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::denorm_min(),
        -1.5,
        0,
        present + 3600,
        present + 50 * year,
        present + 10'000 * year,
        SyncStamp::tooLate,
        SyncStamp::endOfTime - SyncClock::step,
        -present,
        9'223'372'036'854'775'807.0,
        1e300,
    };
    switch (input.next() % 8) {
    case 0:
        return PropertyList(std::bit_cast<std::int64_t>(eightBytes(input)));
    case 1:
        return PropertyList(std::bit_cast<double>(eightBytes(input)));
    case 2:
        return PropertyList(chosen[input.next() % chosen.size()]);
    case 3:
        return PropertyList(input.text());
    case 4:
        return PropertyList(input.next() % 2 == 0);
    case 5:
        return PropertyList(PropertyList::Date{std::bit_cast<double>(eightBytes(input))});
    case 6:
        return PropertyList(PropertyList::Data{input.next()});
    default:
        return std::nullopt;
    }
}

std::optional<PropertyList> oddMac(fuzz::FuzzBytes& input) {
    switch (input.next() % 3) {
    case 0:
        return PropertyList(input.text());
    case 1:
        return PropertyList(std::int64_t{input.next()});
    default:
        return std::nullopt;
    }
}

void put(PropertyList::Dictionary& record, const char* key, std::optional<PropertyList> value) {
    if (value) {
        record.insert_or_assign(key, std::move(*value));
    } else {
        record.erase(key);
    }
}

/// A record of a valid kind, whose stamp and creation time are the input's.
PropertyList oddRecord(fuzz::FuzzBytes& input, std::uint8_t kind) {
    const SyncStamp stamp{present, "M"};
    PropertyList::Dictionary record;
    switch (kind) {
    case 0:
        record = *SyncRecord{"superhuman", stamp}.propertyList().dictionary();
        break;
    case 1:
        record =
            *SnippetEntry{
                Snippet{
                    .id = "S", .name = "Hi", .subject = "", .body = "Hello", .created = 0, .stamp = stamp}}
                 .propertyList()
                 .dictionary();
        break;
    case 2:
        record = *QuickFileEntry{QuickFile{.id = "Q",
                                           .mailbox = {"Receipts"},
                                           .mode = QuickFileMode::move,
                                           .marksRead = false,
                                           .flag = std::nullopt,
                                           .key = KeyBinding::key("1"),
                                           .created = 0,
                                           .stamp = stamp}}
                      .propertyList()
                      .dictionary();
        break;
    default:
        record = *QuickFileEntry::deleted("Q", stamp).propertyList().dictionary();
        break;
    }
    put(record, "at", oddTime(input));
    put(record, "by", oddMac(input));
    if (record.contains("created")) {
        put(record, "created", oddTime(input));
    }
    return PropertyList(std::move(record));
}

/// What another store finds in the file the cloud folder holds for `value`; nothing when no file
/// could hold it.
std::optional<PropertyList> throughTheFolder(const PropertyList& value) {
    const auto xml = platform::PlistConversion::xmlFromValue(value);
    return xml ? platform::DirectoryCloudStore::valueOfFile("key", *xml) : std::nullopt;
}

/// Only a time orders against every other stamp and leaves room for a later change.
void checkStamp(const SyncStamp& stamp) {
    fuzz::require(std::isfinite(stamp.at) && stamp.at >= 0 && stamp.at < SyncStamp::tooLate,
                  "a stamp read that is not a time");
    const double change = SyncClock::changeTime(&stamp, present);
    fuzz::require(change > stamp.at || stamp.at == std::nextafter(SyncStamp::tooLate - SyncClock::step, 0.0),
                  "a change cannot be stamped later than a stamp read");
    fuzz::require(SyncStamp::isTime(change), "a change after a stamp read is stamped at no time");
}

/// Reads `value` as a `Record`; what reads has a finite stamp and reads back the same.
template <typename Record, typename Read> void checkRecord(const PropertyList& value, Read read) {
    const std::optional<Record> record = read(value);
    if (!record) {
        return;
    }
    checkStamp(record->stamp());
    fuzz::require(read(record->propertyList()) == record, "a record reads back otherwise");
    if (const auto stored = throughTheFolder(record->propertyList())) {
        fuzz::require(read(*stored) == record, "a record reads back otherwise from the cloud folder");
    }
}

/// A setting's record, with its stamp as the entries have it.
struct SettingRecord {
    SyncRecord record;
    const SyncStamp& stamp() const { return record.stamp; }
    PropertyList propertyList() const { return record.propertyList(); }
    bool operator==(const SettingRecord&) const = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzBytes input(data, size);
    const std::uint8_t kind = input.next() % 4;
    const PropertyList record = oddRecord(input, kind);

    checkRecord<SettingRecord>(record, [](const PropertyList& value) -> std::optional<SettingRecord> {
        const auto read = SyncRecord::fromPropertyList(value);
        return read ? std::optional(SettingRecord{*read}) : std::nullopt;
    });
    checkRecord<SnippetEntry>(
        record, [](const PropertyList& value) { return SnippetEntry::fromPropertyList(value); });
    checkRecord<QuickFileEntry>(
        record, [](const PropertyList& value) { return QuickFileEntry::fromPropertyList(value); });

    // The same stamp in the ledger of this machine's own stamps.
    const SyncLedger ledger = SyncLedger::fromPropertyList(
        PropertyList::Dictionary{{"mac", "M"}, {"stamps", PropertyList::Dictionary{{"keymap", record}}}},
        [] { return std::string("new"); });
    for (const auto& [setting, stamp] : ledger.stamps) {
        checkStamp(stamp);
    }
    fuzz::require(SyncLedger::fromPropertyList(ledger.propertyList(), [] { return std::string("new"); }) ==
                      ledger,
                  "a ledger reads back otherwise");
    return 0;
}
