/*
 * Covers the note shown about snippet sync: first which note is chosen from the switch, the sync
 * status and the usage, then the wording of each. No note at all means that everything travels.
 */
#include "core/sync/SnippetSyncNote.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace kestrova {
namespace {

const SyncStatus synced{SyncStatus::Synced{}};
const SyncStatus off{SyncStatus::Off{}};
const SyncStatus signedOut{SyncStatus::SignedOut{}};
const SyncStatus unavailable{SyncStatus::Unavailable{}};

TEST(SnippetSyncNote, ChoosesTheNoteFromSwitchStatusAndUsage) {
    struct Case {
        const char* name;
        bool syncOn;
        SyncStatus status;
        std::int64_t localOnly;
        std::optional<SnippetSyncNote> expected;
    };
    // Unavailable wins whether the switch is on or off, since turning it on would not help. With
    // the switch off, being signed out does not matter and the note is Off. The count of snippets
    // left here matters only while sync is on and either synced or over quota; the 3 in the
    // unavailable row changes nothing.
    const std::vector<Case> cases{
        {"everything travels", true, synced, 0, std::nullopt},
        {"some stay", true, synced, 2, SnippetSyncNote{SnippetSyncNote::OverBudget{12000, 2}}},
        {"quota report still counts snippets", true, SyncStatus{SyncStatus::QuotaExceeded{}}, 1,
         SnippetSyncNote{SnippetSyncNote::OverBudget{12000, 1}}},
        {"signed out", true, signedOut, 0, SnippetSyncNote{SnippetSyncNote::SignedOut{}}},
        {"unavailable while on", true, unavailable, 3, SnippetSyncNote{SnippetSyncNote::Unavailable{}}},
        {"switched off, signed out", false, signedOut, 3, SnippetSyncNote{SnippetSyncNote::Off{}}},
        {"switched off, unavailable", false, unavailable, 0, SnippetSyncNote{SnippetSyncNote::Unavailable{}}},
        {"on but not connected", true, off, 0, SnippetSyncNote{SnippetSyncNote::Off{}}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(SnippetSyncNote::make(test.syncOn, test.status, 12000, test.localOnly), test.expected)
            << test.name;
    }
}

TEST(SnippetSyncNote, Sentences) {
    struct Case {
        SnippetSyncNote note;
        std::string line;
        std::optional<std::string> linkTitle;
    };
    // Sizes are rounded to the nearest 1000 bytes: 1499 gives 1 KB and 1500 gives 2 KB. The used
    // size is not capped at the budget, so 812 KB of 800 KB can appear. The verb follows the
    // count, "1 stays" but "2 stay". A link title comes with Off alone, the one note whose remedy
    // is the app's own switch.
    const std::vector<Case> cases{
        {{SnippetSyncNote::OverBudget{1499, 1}},
         "Snippets use 1 KB of 800 KB in iCloud. 1 stays on this Mac.",
         std::nullopt},
        {{SnippetSyncNote::OverBudget{1500, 2}},
         "Snippets use 2 KB of 800 KB in iCloud. 2 stay on this Mac.",
         std::nullopt},
        {{SnippetSyncNote::OverBudget{812345, 40}},
         "Snippets use 812 KB of 800 KB in iCloud. 40 stay on this Mac.",
         std::nullopt},
        {{SnippetSyncNote::Off{}}, "Snippets stay on this Mac.", "Turn On iCloud Sync\u2026"},
        {{SnippetSyncNote::Unavailable{}},
         "This copy of Kestrova can\u2019t use iCloud. Snippets stay on this Mac.",
         std::nullopt},
        {{SnippetSyncNote::SignedOut{}},
         "Sign in to iCloud in System Settings to sync snippets. They stay on this Mac meanwhile.",
         std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.note.line(), test.line);
        EXPECT_EQ(test.note.linkTitle(), test.linkTitle) << test.line;
    }
}

} // namespace
} // namespace kestrova
