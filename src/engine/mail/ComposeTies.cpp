/*
 * Keeps a short list of reply windows and their originals, ordered by recording. Lookups hand back
 * a copy, so a caller may use it after the tie is forgotten.
 */
#include "engine/mail/ComposeTies.hpp"

#include <algorithm>

namespace kestrova {

void ComposeTies::record(const TiedOriginal& original, const platform::AXElement& window) {
    const CountedLock guard(lock_);
    std::erase_if(entries_, [&](const Entry& entry) { return entry.window == window; });
    entries_.push_back(Entry{window, original});
    // The old tie of the window went first, so recording it again at 16 entries drops nothing; a
    // 17th window pushes out the oldest.
    if (entries_.size() > capacity) {
        entries_.erase(entries_.begin(), entries_.end() - static_cast<std::ptrdiff_t>(capacity));
    }
}

std::optional<TiedOriginal> ComposeTies::original(const platform::AXElement& window) {
    const CountedLock guard(lock_);
    const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& each) { return each.window == window; });
    if (entry == entries_.end()) {
        return std::nullopt;
    }
    return entry->original;
}

void ComposeTies::forget(const platform::AXElement& window) {
    const CountedLock guard(lock_);
    std::erase_if(entries_, [&](const Entry& entry) { return entry.window == window; });
}

} // namespace kestrova
