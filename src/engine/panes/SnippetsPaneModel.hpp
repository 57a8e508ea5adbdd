#pragma once

#include "core/snippets/Snippet.hpp"
#include "core/snippets/SnippetLibrary.hpp"
#include "core/snippets/SnippetProblem.hpp"
#include "core/sync/SnippetSyncNote.hpp"
#include "engine/settings/SnippetsPaneStore.hpp"
#include "engine/settings/SnippetsPaneSync.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

/// The state behind the Snippets pane: the library as the store last held it, the selection, the
/// search and name fields, and the iCloud note. It keeps no snippet data of its own: every edit
/// goes through the store, and every change, local or from iCloud, comes back through the store's
/// change callback. Main thread only. Shared-owned so that the store's callback can hold it weakly.
class SnippetsPaneModel {
    struct Passkey {};

public:
    /// The published properties, in the order the pane reads them.
    enum class Property { library, selected, query, nameDraft, nameProblem, note, localOnly };
    /// Told which property is about to change, before the new value is stored.
    using Observer = std::function<void(Property)>;

    /// Told whether each of the pane's edits was saved.
    using Written = std::function<void(bool saved)>;

    /// Takes over the store's change and answer callbacks, handing the answers to `written`, and
    /// refreshes once. `store` and `sync` must outlive the model.
    static std::shared_ptr<SnippetsPaneModel> make(SnippetsPaneStore& store, const SnippetsPaneSync& sync,
                                                   icu::Locale locale, Written written);

    SnippetsPaneModel(Passkey, SnippetsPaneStore& store, const SnippetsPaneSync& sync, icu::Locale locale);
    SnippetsPaneModel(const SnippetsPaneModel&) = delete;
    SnippetsPaneModel& operator=(const SnippetsPaneModel&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    const SnippetLibrary& library() const { return library_; }
    const std::optional<std::string>& selected() const { return selected_; }
    const std::string& query() const { return query_; }
    /// A typed name the store refused; nothing while the stored name is shown.
    const std::optional<std::string>& nameDraft() const { return nameDraft_; }
    const std::optional<SnippetProblem>& nameProblem() const { return nameProblem_; }
    /// The iCloud note under the list; nothing hides it.
    const std::optional<SnippetSyncNote>& note() const { return note_; }
    /// The snippets marked as staying on this Mac; only while sync runs.
    const std::set<std::string>& localOnly() const { return localOnly_; }

    /// The selected snippet, when the library holds it.
    const Snippet* current() const;
    /// The refused draft, else the selected snippet's name, else "".
    std::string name() const;
    /// The refused name's problem first, then the current snippet's body and subject problems; the
    /// stored name is not judged here.
    std::vector<SnippetProblem> problems() const;

    /// A different selection discards the name draft.
    void setSelected(std::optional<std::string> id);
    void setQuery(std::string query);
    /// Asks the store to rename the selected snippet; a refused name stays in the field.
    void setName(const std::string& name);

    /// Clears the search, adds a snippet and selects it once it is saved.
    void add();
    /// Selects the copy, or nothing when there was nothing to copy or the copy was not saved.
    void duplicate(const std::string& id);
    /// Deletes without asking and selects the neighbour in the visible list: the next one, else
    /// the one before, else nothing.
    void deleteItem(const std::string& id);

    /// Brings the published state in line with the store and the sync service.
    void refresh();

private:
    /// Selects `id` when the library holds it, else nothing.
    void selectIfHeld(std::optional<std::string> id);
    template <typename Value> void publish(Value& field, Value value, Property property);

    SnippetsPaneStore& store_;
    const SnippetsPaneSync& sync_;
    icu::Locale locale_;
    Observer observer_;

    SnippetLibrary library_;
    std::optional<std::string> selected_;
    std::string query_;
    std::optional<std::string> nameDraft_;
    std::optional<SnippetProblem> nameProblem_;
    std::optional<SnippetSyncNote> note_;
    std::set<std::string> localOnly_;
};

} // namespace kestrova
