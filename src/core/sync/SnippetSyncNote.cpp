/*
 * Picks at most one reason why snippets stay on this Mac and words it. The factory tests the
 * conditions in order of precedence, and the sentence and link title then depend only on the
 * alternative it stored.
 */
#include "core/sync/SnippetSyncNote.hpp"

#include <cmath>

namespace kestrova {
namespace {

/// Kilobytes of 1000 bytes, halves rounded away from zero.
std::int64_t kilobytes(std::int64_t bytes) {
    return std::llround(static_cast<double>(bytes) / 1000.0);
}

struct NoteSentence {
    std::string operator()(const SnippetSyncNote::OverBudget& over) const {
        // The 800 KB is SnippetSyncState::budget written out as text, so the two must change
        // together. With 812,400 bytes used and one snippet left out, this gives "812 KB" and "1
        // stays".
        return "Snippets use " + std::to_string(kilobytes(over.usedBytes)) + " KB of 800 KB in iCloud. " +
               std::to_string(over.localOnly) + (over.localOnly == 1 ? " stays" : " stay") + " on this Mac.";
    }
    std::string operator()(const SnippetSyncNote::Off&) const { return "Snippets stay on this Mac."; }
    std::string operator()(const SnippetSyncNote::Unavailable&) const {
        return "This copy of Kestrova can\u2019t use iCloud. Snippets stay on this Mac.";
    }
    std::string operator()(const SnippetSyncNote::SignedOut&) const {
        return "Sign in to iCloud in System Settings to sync snippets. They stay on this Mac meanwhile.";
    }
};

} // namespace

std::optional<SnippetSyncNote> SnippetSyncNote::make(bool syncOn, const SyncStatus& status,
                                                     std::int64_t usedBytes, std::int64_t localOnly) {
    // Unavailable is tested before the switch matters, so a copy that can't use iCloud says so
    // even with sync off and offers no link to turn it on.
    const bool unavailable = std::holds_alternative<SyncStatus::Unavailable>(status.value);
    if (!syncOn || std::holds_alternative<SyncStatus::Off>(status.value)) {
        return unavailable ? SnippetSyncNote{Unavailable{}} : SnippetSyncNote{Off{}};
    }
    if (unavailable) {
        return SnippetSyncNote{Unavailable{}};
    }
    if (std::holds_alternative<SyncStatus::SignedOut>(status.value)) {
        return SnippetSyncNote{SignedOut{}};
    }
    if (localOnly <= 0) {
        return std::nullopt;
    }
    return SnippetSyncNote{OverBudget{usedBytes, localOnly}};
}

std::string SnippetSyncNote::line() const {
    return std::visit(NoteSentence{}, value);
}

std::optional<std::string> SnippetSyncNote::linkTitle() const {
    if (std::holds_alternative<Off>(value)) {
        return "Turn On iCloud Sync\u2026";
    }
    return std::nullopt;
}

} // namespace kestrova
