/*
 * Finds a window's message list by searching its element tree, and remembers the answer for a
 * while. messageListSearch looks in the cache, searches on a miss and stores a found list or a
 * proven absence; messageListPresence looks in the same cache but stores nothing. A search that
 * gives up is not remembered, so the next call tries again. The lock is taken inside cachedList
 * and storeList, so it is free while the tree is being searched.
 */
#include "core/commands/CommandContextRules.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXSearch.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailFocus.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

namespace kestrova {

using platform::AXElement;

namespace {

const std::vector<std::string> candidateAttributes{"AXRole", "AXSubrole", "AXIdentifier"};

} // namespace

const std::set<std::string>& MailFocus::prunedRoles() {
    static const std::set<std::string> roles{"AXWebArea", "AXRow", "AXCell"};
    return roles;
}

MailFocus::ListSearch MailFocus::messageListSearch(const AXElement& window, Duration timeout, bool useCache,
                                                   Duration budget) {
    // Taken before the search and stored with its answer, so the time spent searching counts
    // towards the entry's age.
    const AbsoluteTime start = now();
    if (useCache) {
        if (const std::optional<CachedList> cached = cachedList(window, start)) {
            // A hit with no list inside is an answer too: the window was searched and has none,
            // and the search is spared just the same.
            return cached->list ? ListSearch{Found{*cached->list}} : ListSearch{Absent{}};
        }
    }
    ListSearch answer = GaveUp{};
    try {
        answer = searchMessageList(window, timeout, start + budget);
    } catch (const AXFailure&) {
        // Returns before the storing below, because a failed read proves nothing about the window.
        return GaveUp{};
    }
    if (const Found* found = std::get_if<Found>(&answer)) {
        storeList(window, found->list, start);
    } else if (std::holds_alternative<Absent>(answer)) {
        storeList(window, std::nullopt, start);
    }
    return answer;
}

std::optional<bool> MailFocus::messageListPresence(const AXElement& window, const AXBudget& budget) {
    if (const std::optional<CachedList> cached = cachedList(window, now())) {
        return cached->list.has_value();
    }
    const Duration remaining = budget.deadline.since(budget.now());
    if (!(remaining > budget.floor)) {
        throw AXBudget::OutOfTime();
    }
    // The time-out handed on is capped by what is left: with 0.03 s remaining and a time-out of
    // 0.05 s, it is 0.03 s.
    const ListSearch answer = searchMessageList(window, std::min(remaining, budget.timeout), budget.deadline);
    if (std::holds_alternative<GaveUp>(answer)) {
        return std::nullopt;
    }
    return std::holds_alternative<Found>(answer);
}

std::optional<MailFocus::CachedList> MailFocus::cachedList(const AXElement& window, AbsoluteTime now) {
    const CountedLock lock(listCacheLock_);
    // An entry exactly a lifetime old still counts.
    std::erase_if(listCache_,
                  [now](const ListCacheEntry& entry) { return now.since(entry.time) > listCacheLifetime; });
    const auto entry =
        std::find_if(listCache_.begin(), listCache_.end(),
                     [&window](const ListCacheEntry& cached) { return cached.window == window; });
    if (entry == listCache_.end()) {
        return std::nullopt;
    }
    return CachedList{entry->list};
}

void MailFocus::storeList(const AXElement& window, const std::optional<AXElement>& list, AbsoluteTime time) {
    const CountedLock lock(listCacheLock_);
    // Removing the window's old entry first keeps it to one entry. With four other windows stored,
    // the insertion makes five, and the one at the back, stored longest ago, is dropped.
    std::erase_if(listCache_, [&window](const ListCacheEntry& entry) { return entry.window == window; });
    listCache_.insert(listCache_.begin(), ListCacheEntry{window, list, time});
    if (listCache_.size() > listCacheCapacity) {
        listCache_.pop_back();
    }
}

MailFocus::ListSearch MailFocus::searchMessageList(const AXElement& window, Duration timeout,
                                                   AbsoluteTime deadline) {
    const AX::SearchLimits limits{
        .budget = AXBudget{deadline, timeout, AXTimings::callFloor, [this] { return now(); }},
        .maxElements = maxSearchedElements,
        .maxDepth = maxSearchDepth,
        .maxChildren = maxSearchChildren,
        .attributes = candidateAttributes,
        .failedReadThrows = true,
        .timesChildren = true,
    };
    const AX::SearchResult result =
        AX::search(ax_, window, limits, [](const AXElement&, int depth, const AXAttributes& facts) {
            const std::optional<std::string> role = facts.string("AXRole");
            // Depth 0 is the window itself, which is not to be taken for its own list.
            if (depth >= 1 && CommandContextClassifier::isMessageList(role, facts.string("AXSubrole"),
                                                                      facts.string("AXIdentifier"))) {
                return AX::SearchStep::found;
            }
            // An element without a role is entered, since the list may lie below it.
            return role && prunedRoles().contains(*role) ? AX::SearchStep::passOver : AX::SearchStep::descend;
        });
    if (const auto* found = std::get_if<AX::SearchFound>(&result)) {
        return Found{found->element};
    }
    // Absence is claimed only when the search ended as exhausted; every other ending but a find is
    // GaveUp, which is not cached.
    return std::holds_alternative<AX::SearchExhausted>(result) ? ListSearch{Absent{}} : ListSearch{GaveUp{}};
}

} // namespace kestrova
