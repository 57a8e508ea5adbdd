// Stored snippets: a snippet record, the library's stored array and a snippet's iCloud entry each
// write a stored form that reads back the same.

#include "FuzzCheck.hpp"
#include "PropertyListInput.hpp"
#include "core/snippets/Snippet.hpp"
#include "core/snippets/SnippetLibrary.hpp"
#include "core/sync/SnippetEntry.hpp"

// Tries each entry's value first as a whole library, then as single records, each of which may
// read as a snippet, a cloud entry, both or neither.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    for (const auto& [key, value] : fuzz::storedEntries(bytes, size)) {
        // Reading a library gives no optional, so even a value of the wrong type yields a library
        // that must survive the round trip.
        const SnippetLibrary library = SnippetLibrary::fromPropertyList(value);
        fuzz::require(SnippetLibrary::fromPropertyList(library.propertyList()) == library,
                      "a snippet library reads back otherwise");

        const PropertyList::Array* records = value.array();
        // A value that is no array is tried as one record.
        for (const PropertyList& stored : records ? *records : PropertyList::Array{value}) {
            if (const auto snippet = Snippet::fromPropertyList(stored)) {
                fuzz::require(Snippet::fromPropertyList(snippet->propertyList()) == snippet,
                              "a snippet reads back otherwise");
            }
            if (const auto entry = SnippetEntry::fromPropertyList(stored)) {
                fuzz::require(SnippetEntry::fromPropertyList(entry->propertyList()) == entry,
                              "a snippet entry reads back otherwise");
                // The key has to lead back to the same ID, since it is derived from the entry and
                // not stored with it here.
                fuzz::require(SnippetEntry::idOfCloudKey(entry->cloudKey()) == entry->id(),
                              "a snippet entry's key names another id");
            }
        }
    }
    return 0;
}
