/*
 * Keeps snippet names unique and works out which snippets fit into iCloud. Storing a record or
 * taking a name from the cloud ends in the same name resolution, which works oldest first so that
 * the outcome does not depend on arrival order. The fitting pass only reads the library, and
 * measures entries in their serialized form.
 */
#include "core/sync/SnippetSyncState.hpp"

#include "core/snippets/SnippetRules.hpp"

#include <algorithm>
#include <tuple>

namespace kestrova {

void SnippetSyncState::storeRecord(const Snippet& snippet) {
    library.put(snippet);
    resolveNames();
}

void SnippetSyncState::resolveNames() {
    std::vector<Snippet> oldestFirst = library.snippets;
    // The id breaks ties between equal creation times, so the order is the same wherever the same
    // snippets are held.
    std::stable_sort(oldestFirst.begin(), oldestFirst.end(), [](const Snippet& left, const Snippet& right) {
        return std::tie(left.created, left.id) < std::tie(right.created, right.id);
    });
    const std::set<std::string> namesBefore = library.takenNames();
    std::set<std::string> seen;
    std::vector<Snippet> renamed;
    for (Snippet& snippet : oldestFirst) {
        std::string key = SnippetRules::nameKey(snippet.name);
        if (seen.contains(key)) {
            std::set<std::string> taken = seen;
            // Names still held by younger snippets count as taken too; otherwise a renamed snippet
            // could land on one of them and force a further rename.
            taken.insert(namesBefore.begin(), namesBefore.end());
            snippet.name = SnippetRules::freeName(snippet.name, taken);
            key = SnippetRules::nameKey(snippet.name);
            renamed.push_back(snippet);
        }
        seen.insert(std::move(key));
    }
    for (const Snippet& snippet : renamed) {
        library.put(snippet);
    }
}

void SnippetSyncState::resolveNames(const std::vector<SnippetEntry>& cloud) {
    for (const SnippetEntry& entry : cloud) {
        const Snippet* record = entry.record();
        const Snippet* held = record ? library.find(record->id) : nullptr;
        if (held && held->stamp == record->stamp && held->name != record->name) {
            // The rename is made on a copy, since held points at the library's own snippet.
            Snippet named = *held;
            named.name = record->name;
            library.put(named);
        }
    }
    resolveNames();
}

bool SnippetSyncState::takeSameStamp(const SnippetEntry& incoming) {
    // Handing back one name can rename other snippets as well, so the whole library is compared.
    const SnippetLibrary before = library;
    resolveNames({incoming});
    return library != before;
}

SnippetSyncState::Usage SnippetSyncState::usage(std::int64_t budget, const std::set<std::string>& inCloud,
                                                std::size_t keyCap) const {
    Usage result;
    std::size_t keys = deletions.size();
    for (const auto& [id, stamp] : deletions) {
        result.used += static_cast<std::int64_t>(SnippetEntry::deleted(id, stamp).size());
    }
    std::vector<const Snippet*> order;
    for (const Snippet& snippet : library.snippets) {
        order.push_back(&snippet);
    }
    std::stable_sort(order.begin(), order.end(), [&](const Snippet* left, const Snippet* right) {
        const bool leftInCloud = inCloud.contains(left->id);
        const bool rightInCloud = inCloud.contains(right->id);
        // The cloud flags are swapped between the sides because false sorts before true: this puts
        // snippets already in iCloud first.
        return std::tie(rightInCloud, left->stamp.at, left->stamp.by, left->id) <
               std::tie(leftInCloud, right->stamp.at, right->stamp.by, right->id);
    });
    // Whether a snippet that could take a place was left out.
    bool placeRefused = false;
    for (const Snippet* snippet : order) {
        const auto size = static_cast<std::int64_t>(SnippetEntry{*snippet}.size());
        const bool fits = result.used + size <= budget && keys < keyCap;
        // With a budget of 100 and no markers, snippets in iCloud of 60, 50 and 30 bytes leave the
        // 50 out and use 90. A new one of 10 would fit, but stays out because a place was refused.
        if (fits && (!placeRefused || inCloud.contains(snippet->id))) {
            result.used += size;
            ++keys;
        } else {
            result.localOnly.insert(snippet->id);
            placeRefused = placeRefused || size <= budget;
        }
    }
    return result;
}

std::set<std::string> SnippetSyncState::localOnly(std::int64_t budget, const std::set<std::string>& inCloud,
                                                  std::size_t keyCap) const {
    return usage(budget, inCloud, keyCap).localOnly;
}

bool SnippetSyncState::exceeds(const Snippet& snippet, std::int64_t budget) {
    return static_cast<std::int64_t>(SnippetEntry{snippet}.size()) > budget;
}

} // namespace kestrova
