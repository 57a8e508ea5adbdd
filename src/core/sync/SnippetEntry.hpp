#pragma once

#include "core/filing/SyncStamp.hpp"
#include "core/snippets/Snippet.hpp"
#include "core/support/PropertyList.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kestrova {

/// One iCloud record of the snippets: a live snippet, or the marker a deleted one leaves so the
/// deletion reaches the other Macs instead of the snippet coming back.
struct SnippetEntry {
    struct Deleted {
        std::string id;
        SyncStamp stamp;
        bool operator==(const Deleted&) const = default;
    };

    /// Every record's key in the iCloud store starts with this.
    static constexpr std::string_view keyPrefix = "snippet.";

    std::variant<Snippet, Deleted> value;

    static SnippetEntry deleted(std::string id, SyncStamp stamp) {
        return {Deleted{std::move(id), std::move(stamp)}};
    }

    static std::string cloudKey(std::string_view id);
    /// The id in a record's key; nothing for a key of another kind or the bare prefix.
    static std::optional<std::string> idOfCloudKey(std::string_view key);

    std::string cloudKey() const;
    const std::string& id() const;
    const SyncStamp& stamp() const;
    const Snippet* asSnippet() const { return std::get_if<Snippet>(&value); }
    const Deleted* asDeleted() const { return std::get_if<Deleted>(&value); }

    /// A snippet's own property list, or a marker of "id", "deleted" (true), "at" and "by".
    PropertyList propertyList() const;
    /// Nothing when the record cannot be read; the caller leaves it out.
    static std::optional<SnippetEntry> fromPropertyList(const PropertyList& value);

    /// What the record costs in the iCloud store: its key's UTF-8 bytes and its binary property list.
    std::size_t size() const;

    bool operator==(const SnippetEntry&) const = default;
};

} // namespace kestrova
