#include "core/sync/SnippetSyncState.hpp"

#include "core/filing/SyncEntryForm.hpp"
#include "core/snippets/SnippetRules.hpp"

#include <algorithm>
#include <tuple>

namespace kestrova {

std::optional<SnippetEntry> SnippetSyncState::deleteItem(const std::string& id, const SyncStamp& stamp) {
    if (!library.deleteItem(id)) {
        return std::nullopt;
    }
    deletions.insert_or_assign(id, stamp);
    return SnippetEntry::deleted(id, stamp);
}

std::optional<SnippetEntry> SnippetSyncState::entry(const std::string& id) const {
    if (const Snippet* snippet = library.find(id)) {
        return SnippetEntry{*snippet};
    }
    const auto marker = deletions.find(id);
    if (marker == deletions.end()) {
        return std::nullopt;
    }
    return SnippetEntry::deleted(marker->first, marker->second);
}

std::vector<SnippetEntry> SnippetSyncState::entries() const {
    std::vector<SnippetEntry> result;
    for (const Snippet& snippet : library.snippets) {
        result.push_back({snippet});
    }
    for (const auto& [id, stamp] : deletions) {
        result.push_back(SnippetEntry::deleted(id, stamp));
    }
    return result;
}

void SnippetSyncState::apply(const SnippetEntry& incoming) {
    if (const Snippet* snippet = incoming.asSnippet()) {
        deletions.erase(snippet->id);
        library.put(*snippet);
        resolveNames();
        return;
    }
    // A marker is recorded even when no snippet had the id, so an older copy cannot return.
    library.deleteItem(incoming.id());
    deletions.insert_or_assign(incoming.id(), incoming.stamp());
}

SnippetSyncState::Incoming SnippetSyncState::take(const SnippetEntry& incoming) {
    return SyncEntryForm::take<Incoming>(entry(incoming.id()), incoming,
                                         [this](const SnippetEntry& applied) { apply(applied); });
}

std::vector<SnippetEntry> SnippetSyncState::merge(const std::vector<SnippetEntry>& cloud) {
    return SyncEntryForm::merge(*this, cloud);
}

void SnippetSyncState::resolveNames() {
    std::vector<Snippet> oldestFirst = library.snippets;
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

std::vector<std::string> SnippetSyncState::expireMarkers(double now) {
    std::vector<std::string> expired;
    for (auto marker = deletions.begin(); marker != deletions.end();) {
        if (now - marker->second.at > markerLifetime) {
            expired.push_back(marker->first);
            marker = deletions.erase(marker);
        } else {
            ++marker;
        }
    }
    return expired;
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
        return std::tie(rightInCloud, left->stamp.at, left->stamp.by, left->id) <
               std::tie(leftInCloud, right->stamp.at, right->stamp.by, right->id);
    });
    for (const Snippet* snippet : order) {
        const auto size = static_cast<std::int64_t>(SnippetEntry{*snippet}.size());
        const bool fits = result.used + size <= budget && keys < keyCap;
        if (fits && (result.localOnly.empty() || inCloud.contains(snippet->id))) {
            result.used += size;
            ++keys;
        } else {
            result.localOnly.insert(snippet->id);
        }
    }
    return result;
}

std::set<std::string> SnippetSyncState::localOnly(std::int64_t budget, const std::set<std::string>& inCloud,
                                                  std::size_t keyCap) const {
    return usage(budget, inCloud, keyCap).localOnly;
}

} // namespace kestrova
