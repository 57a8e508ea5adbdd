#include "core/sync/SnippetEntry.hpp"

#include "core/support/BinaryPropertyList.hpp"
#include "core/sync/SyncRecord.hpp"

namespace kestrova {
namespace {

std::optional<SnippetEntry> markerFromPropertyList(const PropertyList& value) {
    const PropertyList* idField = value.find("id");
    const std::string* id = idField ? idField->string() : nullptr;
    std::optional<SyncStamp> stamp = stampFromPropertyList(value);
    if (!id || id->empty() || !stamp) {
        return std::nullopt;
    }
    return SnippetEntry::deleted(*id, std::move(*stamp));
}

} // namespace

std::string SnippetEntry::cloudKey(std::string_view id) {
    return std::string(keyPrefix) + std::string(id);
}

std::optional<std::string> SnippetEntry::idOfCloudKey(std::string_view key) {
    if (!key.starts_with(keyPrefix) || key.size() == keyPrefix.size()) {
        return std::nullopt;
    }
    return std::string(key.substr(keyPrefix.size()));
}

std::string SnippetEntry::cloudKey() const {
    return cloudKey(id());
}

const std::string& SnippetEntry::id() const {
    const Snippet* snippet = asSnippet();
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
    return PropertyList::Dictionary{
        {"id", marker.id},
        {"deleted", true},
        {"at", marker.stamp.at},
        {"by", marker.stamp.by},
    };
}

std::optional<SnippetEntry> SnippetEntry::fromPropertyList(const PropertyList& value) {
    if (!value.dictionary()) {
        return std::nullopt;
    }
    const PropertyList* deleted = value.find("deleted");
    if (deleted && deleted->boolean() == true) {
        return markerFromPropertyList(value);
    }
    std::optional<Snippet> snippet = Snippet::fromPropertyList(value);
    if (!snippet) {
        return std::nullopt;
    }
    return SnippetEntry{std::move(*snippet)};
}

std::size_t SnippetEntry::size() const {
    return cloudKey().size() + BinaryPropertyList::write(propertyList()).size();
}

} // namespace kestrova
