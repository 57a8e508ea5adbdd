#pragma once

#include "core/snippets/Snippet.hpp"
#include "core/snippets/SnippetLibrary.hpp"
#include "core/snippets/SnippetProblem.hpp"
#include "core/snippets/SnippetRecents.hpp"
#include "core/support/Duration.hpp"
#include "core/sync/SnippetEntry.hpp"
#include "core/sync/SnippetSyncState.hpp"
#include "engine/settings/SnippetsPaneStore.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// The one live owner of this machine's snippets, their deletion markers and the recently inserted
/// ids, kept in the user defaults, which another writer may change too. Every edit is stamped with the time
/// and this machine's id and handed to sync: structural edits at once, subject and body edits once the user
/// has stopped typing for `uploadDelay`, and whatever still waits at quit. Main thread only; shared-owned so
/// that the delayed hand-over can tell when the store is gone.
class SnippetStore final : public SnippetsPaneStore, public std::enable_shared_from_this<SnippetStore> {
    struct Passkey {};

public:
    using NewID = std::function<std::string()>;
    /// Told the records of local changes that should reach the other machines.
    using LocalChange = std::function<void(const std::vector<SnippetEntry>&)>;
    using Written = std::function<void(bool saved)>;
    /// A change of the snippets and markers; it may run more than once and must not use the defaults.
    using Change = std::function<void(SnippetSyncState&)>;

    struct Key {
        static constexpr std::string_view library = "KestrovaSnippets";
        static constexpr std::string_view deletions = "KestrovaSnippetDeletions";
        static constexpr std::string_view recent = "KestrovaSnippetRecent";
    };

    static constexpr Duration defaultUploadDelay = Duration::seconds(3);

    /// Reads what the defaults hold, dropping what cannot be read; writes nothing.
    static std::shared_ptr<SnippetStore> make(std::shared_ptr<platform::UserDefaults> defaults,
                                              std::shared_ptr<platform::Clock> clock,
                                              std::shared_ptr<platform::MainQueue> mainQueue, NewID newID);

    SnippetStore(Passkey, std::shared_ptr<platform::UserDefaults> defaults,
                 std::shared_ptr<platform::Clock> clock, std::shared_ptr<platform::MainQueue> mainQueue,
                 NewID newID);
    SnippetStore(const SnippetStore&) = delete;
    SnippetStore& operator=(const SnippetStore&) = delete;

    const SnippetSyncState& state() const override { return state_; }
    const SnippetLibrary& library() const { return state_.library; }
    const SnippetRecents& recents() const { return recents_; }

    void setOnChange(std::function<void()> onChange) override { onChange_ = std::move(onChange); }
    void setOnLocalChange(LocalChange onLocalChange) { onLocalChange_ = std::move(onLocalChange); }
    void setOnWritten(Written onWritten) override { onWritten_ = std::move(onWritten); }
    /// Zero or less hands subject and body edits over at once.
    void setUploadDelay(Duration delay) { uploadDelay_ = delay; }

    Snippet add() override;
    std::optional<Snippet> duplicate(const std::string& id) override;
    std::optional<SnippetProblem> rename(const std::string& id, const std::string& name) override;
    std::optional<SnippetProblem> setSubject(const std::string& id, const std::string& subject);
    /// A body over the length limit changes nothing; an empty one or one with several cursors is
    /// stored and reported.
    std::optional<SnippetProblem> setBody(const std::string& id, const std::string& body);
    void deleteItem(const std::string& id) override;
    /// Moves a known id to the front of the recents, which never travel.
    void noteInserted(const std::string& id);
    /// Hands every waiting subject and body edit over now, in ascending id order.
    void flushUploads();

    /// For the sync service: applies what the other machines changed to the snippets as the
    /// defaults hold them, drops recents that are gone, saves, and tells the pane when what is held
    /// changed, handing nothing over. False when the save was refused; then the state is what the
    /// defaults hold.
    bool takeFromCloud(const Change& change);

private:
    /// An edit of one snippet with the stamp it is to carry; the problem it reports.
    using Edit = std::function<std::optional<SnippetProblem>(SnippetLibrary&, const SyncStamp&)>;

    /// Reads the library, the markers and the recents the defaults hold.
    void load();
    /// After another writer changed the snippets or markers: takes what it left, keeps a marker for
    /// each snippet it removed with none, tells the pane and hands what changed over.
    void takeOutsideChange();
    /// Takes up what another writer changed from `before` to `outside` (what it left in the
    /// defaults) as `takeOutsideChange` does, where what is held now may carry later changes.
    void takeUp(const SnippetSyncState& before, const SnippetSyncState& outside);
    static SnippetSyncState readState(const platform::UserDefaults::Stored& stored);
    /// Applies `change` to the library, the markers and the recents as the defaults hold them, in
    /// one write under their lock, and then holds what they hold; false when it was refused.
    bool write(const Change& change);
    /// Saves an edit of the pane's and tells the pane; one that could not be saved leaves what
    /// the defaults hold. Answers whether it was saved, as the written callback hears.
    bool saveEdit(const Change& change);
    /// The stamp of a change made now to the snippet `id` (nothing for a new one).
    SyncStamp makeStamp(const std::optional<std::string>& id) const;
    /// Makes a stamp and saves `edit` of the snippet `id` only when it changes what is held.
    std::optional<SnippetProblem> edit(const std::string& id, const Edit& edit,
                                       const std::vector<std::string>& uploadIDs,
                                       const std::optional<std::string>& laterID);
    void commit(const std::function<void(SnippetLibrary&)>& change, const std::vector<std::string>& uploadIDs,
                const std::optional<std::string>& laterID);
    void scheduleUpload(const std::string& id);
    void handOver(const std::vector<std::string>& ids) const;
    void changed() const;

    std::shared_ptr<platform::UserDefaults> defaults_;
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    NewID newID_;
    SnippetSyncState state_;
    SnippetRecents recents_;
    std::function<void()> onChange_;
    LocalChange onLocalChange_;
    Written onWritten_;
    Duration uploadDelay_ = defaultUploadDelay;
    std::set<std::string> pendingUpload_;
    /// The main queue cannot cancel: an armed hand-over runs only while it carries this number.
    std::uint64_t uploadGeneration_ = 0;
    // Last, so that observing ends before anything else goes.
    platform::UserDefaults::Observation observation_;
};

} // namespace kestrova
