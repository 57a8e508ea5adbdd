#pragma once

#include "core/sync/SnippetEntry.hpp"
#include "core/sync/SnippetSyncState.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "engine/sync/SyncSession.hpp"
#include "platform/log/SystemLog.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

/// Keeps the snippet store's snippets and deletion markers in step with their records in the
/// store the user's machines share; the snippet sync state decides which record wins. Owned by the
/// settings sync, which holds the connection. Main thread only.
class SnippetSync final {
public:
    /// Bytes of the settings file that snippets taken from the store leave free when the settings
    /// cannot take them all, so that settings from the store still find room there.
    static constexpr std::size_t settingsRoom = 64 * 1024;

    /// `keyCap` tells how many keys snippets may take beside the other kinds'. `log`, when given,
    /// hears of snippets the settings could not take in and of snippets the store has no room for.
    SnippetSync(SyncSession& session, std::shared_ptr<SnippetStore> snippets,
                std::function<std::size_t()> keyCap, std::shared_ptr<platform::SystemLog> log);
    SnippetSync(const SnippetSync&) = delete;
    SnippetSync& operator=(const SnippetSync&) = delete;

    const std::shared_ptr<SnippetStore>& store() const { return snippets_; }
    /// The ids of the snippets whose records the store holds.
    std::set<std::string> idsInCloud() const;

    /// Takes every record the store holds, expires old markers and sends what is newer here.
    void merge();
    /// Takes the records under those of `keys` that changed in the store.
    void take(const std::vector<std::string>& keys);
    /// Writes every local snippet and marker that fits and that the store lacks or holds older.
    void upload();

private:
    /// Saves the snippets taken from the store, each by its id; when the settings cannot be saved with
    /// all of `taken`, takes in as many as they can with `settingsRoom` to spare, deletions first,
    /// and holds the rest back.
    void saveTaken(std::vector<SnippetEntry> taken);
    /// Names the snippets again from their records in the store, after every change of the
    /// snippets here, so that a name one clash made goes when the clash goes; saved, sending
    /// nothing, as the stamps stay.
    void resolveNames();
    /// Tells the session, and the log when it changed, which snippets stay here.
    void tellLeftHere(const std::set<std::string>& localOnly);

    SyncSession& session_;
    std::shared_ptr<SnippetStore> snippets_;
    std::function<std::size_t()> keyCap_;
    std::shared_ptr<platform::SystemLog> log_;
    // How many snippets the settings had no room for when last told, so that each retry does not
    // tell again.
    std::size_t leftInCloud_ = 0;
    // The same for the snippets that stay here, and the ids of those too large for the store.
    std::size_t leftHere_ = 0;
    std::set<std::string> tooLarge_;
};

} // namespace kestrova
