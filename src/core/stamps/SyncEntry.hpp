#pragma once

#include "core/stamps/SyncEntryForm.hpp"
#include "core/stamps/SyncStamp.hpp"
#include "core/support/BinaryPropertyList.hpp"
#include "core/support/PropertyList.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace kestrova {

/// The start of every iCloud key of one synced record kind; specialised next to each kind with a
/// `static constexpr std::string_view value`.
template <typename Record> struct SyncKeyPrefix;

/// One iCloud record of a synced kind (filing shortcuts, snippets): a live record, or the marker a
/// deleted one leaves so the deletion reaches the other Macs instead of the record coming back.
/// `Record` has an `id`, a `stamp` and a stored form (`propertyList`, `fromPropertyList`).
template <typename Record> struct SyncEntry {
    struct Deleted {
        std::string id;
        SyncStamp stamp;
        bool operator==(const Deleted&) const = default;
    };

    /// Every record's key in the iCloud store starts with this.
    static constexpr std::string_view keyPrefix = SyncKeyPrefix<Record>::value;

    std::variant<Record, Deleted> value;

    static SyncEntry deleted(std::string id, SyncStamp stamp) {
        return {Deleted{std::move(id), std::move(stamp)}};
    }

    static std::string cloudKey(std::string_view id) { return SyncEntryForm::cloudKey(keyPrefix, id); }
    /// The id in a record's key; nothing for a key of another kind or the bare prefix.
    static std::optional<std::string> idOfCloudKey(std::string_view key) {
        return SyncEntryForm::idOfCloudKey(keyPrefix, key);
    }

    std::string cloudKey() const { return cloudKey(id()); }
    const std::string& id() const {
        const Record* live = record();
        return live ? live->id : asDeleted()->id;
    }
    const SyncStamp& stamp() const {
        const Record* live = record();
        return live ? live->stamp : asDeleted()->stamp;
    }
    const Record* record() const { return std::get_if<Record>(&value); }
    const Deleted* asDeleted() const { return std::get_if<Deleted>(&value); }

    /// A live record's own property list, or a marker of "id", "deleted" (true), "at" and "by".
    PropertyList propertyList() const {
        if (const Record* live = record()) {
            return live->propertyList();
        }
        const Deleted& marker = *asDeleted();
        return SyncEntryForm::markerPropertyList(marker.id, marker.stamp);
    }

    /// Nothing when the record cannot be read; the caller leaves it out.
    static std::optional<SyncEntry> fromPropertyList(const PropertyList& stored) {
        if (!stored.dictionary()) {
            return std::nullopt;
        }
        const PropertyList* deletedField = stored.find("deleted");
        if (deletedField && deletedField->boolean() == true) {
            const PropertyList* idField = stored.find("id");
            const std::string* markerId = idField ? idField->string() : nullptr;
            std::optional<SyncStamp> markerStamp = SyncStamp::fromPropertyList(stored);
            if (!markerId || markerId->empty() || !markerStamp) {
                return std::nullopt;
            }
            return deleted(*markerId, std::move(*markerStamp));
        }
        std::optional<Record> live = Record::fromPropertyList(stored);
        if (!live) {
            return std::nullopt;
        }
        return SyncEntry{std::move(*live)};
    }

    /// What the record costs in the iCloud store: its key's UTF-8 bytes and its binary property list.
    std::size_t size() const { return cloudKey().size() + BinaryPropertyList::write(propertyList()).size(); }

    bool operator==(const SyncEntry&) const = default;
};

} // namespace kestrova
