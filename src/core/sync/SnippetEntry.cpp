/*
 * Serves a live snippet and a deletion marker through one interface: the accessors try the snippet
 * first and fall back to the marker. Key and property-list forms are delegated to SyncEntryForm.
 */
#include "core/sync/SnippetEntry.hpp"

#include "core/filing/SyncEntryForm.hpp"
#include "core/support/BinaryPropertyList.hpp"

namespace kestrova {

std::string SnippetEntry::cloudKey(std::string_view id) {
    return SyncEntryForm::cloudKey(keyPrefix, id);
}

std::optional<std::string> SnippetEntry::idOfCloudKey(std::string_view key) {
    return SyncEntryForm::idOfCloudKey(keyPrefix, key);
}

std::string SnippetEntry::cloudKey() const {
    return cloudKey(id());
}

const std::string& SnippetEntry::id() const {
    const Snippet* snippet = asSnippet();
    // The marker is dereferenced unchecked because an entry that holds no snippet holds a marker.
    return snippet ? snippet->id : asDeleted()->id;
}

const SyncStamp& SnippetEntry::stamp() const {
    const Snippet* snippet = asSnippet();
    return snippet ? snippet->stamp : asDeleted()->stamp;
}

PropertyList SnippetEntry::propertyList() const {
    if (const Snippet* snippet = asSnippet()) {
        return snippet->propertyList();
    }
    const Deleted& marker = *asDeleted();
    return SyncEntryForm::markerPropertyList(marker.id, marker.stamp);
}

std::optional<SnippetEntry> SnippetEntry::fromPropertyList(const PropertyList& value) {
    return SyncEntryForm::fromPropertyList<SnippetEntry, Snippet>(value);
}

// Counts the key as well as the binary form of the value, and serializes both on each call, so
// callers in loops should keep the result.
std::size_t SnippetEntry::size() const {
    return cloudKey().size() + BinaryPropertyList::write(propertyList()).size();
}

} // namespace kestrova
