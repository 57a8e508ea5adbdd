/*
 * Keeps a published copy of the snippet library and sync state for the pane, and routes edits
 * through the store. The store's change callback runs refresh, which copies the library first and
 * then drops a selection that is gone and rebuilds the local-only set and the note. Changes to
 * published fields go through publish, so an observer hears of real changes only. Selecting after
 * an add or duplicate relies on that callback having run before the store call returns.
 */
#include "engine/panes/SnippetsPaneModel.hpp"

#include <algorithm>

namespace kestrova {

std::shared_ptr<SnippetsPaneModel> SnippetsPaneModel::make(SnippetsPaneStore& store,
                                                           const SnippetsPaneSync& sync, icu::Locale locale,
                                                           Written written) {
    auto model = std::make_shared<SnippetsPaneModel>(Passkey{}, store, sync, std::move(locale));
    // The store keeps only a weak reference, so its callback does not keep the model alive and
    // does nothing once the model is gone.
    store.setOnChange([weak = std::weak_ptr<SnippetsPaneModel>(model)] {
        if (const auto model = weak.lock()) {
            model->refresh();
        }
    });
    store.setOnWritten(std::move(written));
    model->refresh();
    return model;
}

SnippetsPaneModel::SnippetsPaneModel(Passkey, SnippetsPaneStore& store, const SnippetsPaneSync& sync,
                                     icu::Locale locale)
    : store_(store), sync_(sync), locale_(std::move(locale)), library_(store.state().library) {}

// The observer runs while the field still holds its old value, so it must not expect to read the
// new one yet. An equal value returns early and notifies nobody.
template <typename Value> void SnippetsPaneModel::publish(Value& field, Value value, Property property) {
    if (field == value) {
        return;
    }
    if (observer_) {
        observer_(property);
    }
    field = std::move(value);
}

const Snippet* SnippetsPaneModel::current() const {
    return selected_ ? library_.find(*selected_) : nullptr;
}

std::string SnippetsPaneModel::name() const {
    if (nameDraft_) {
        return *nameDraft_;
    }
    const Snippet* snippet = current();
    return snippet ? snippet->name : std::string();
}

std::vector<SnippetProblem> SnippetsPaneModel::problems() const {
    const Snippet* snippet = current();
    if (!snippet) {
        return {};
    }
    std::vector<SnippetProblem> problems;
    if (nameProblem_) {
        problems.push_back(*nameProblem_);
    }
    for (const SnippetProblem problem : library_.problems(*snippet)) {
        // Name problems of the stored snippet are left out because nameProblem_ alone speaks for
        // the name field, which may show a refused draft.
        const bool judgesName = problem == SnippetProblem::nameEmpty ||
                                problem == SnippetProblem::nameTooLong ||
                                problem == SnippetProblem::nameTaken;
        if (!judgesName) {
            problems.push_back(problem);
        }
    }
    return problems;
}

void SnippetsPaneModel::setSelected(std::optional<std::string> id) {
    if (id == selected_) {
        return;
    }
    publish(selected_, std::move(id), Property::selected);
    publish(nameDraft_, std::optional<std::string>(), Property::nameDraft);
    publish(nameProblem_, std::optional<SnippetProblem>(), Property::nameProblem);
}

void SnippetsPaneModel::setQuery(std::string query) {
    publish(query_, std::move(query), Property::query);
}

void SnippetsPaneModel::setName(const std::string& name) {
    if (!selected_) {
        return;
    }
    const std::optional<SnippetProblem> refusal = store_.rename(*selected_, name);
    // An accepted name clears the draft, so name() falls back to the stored one; a refused name is
    // kept beside its problem.
    publish(nameDraft_, refusal ? std::optional(name) : std::nullopt, Property::nameDraft);
    publish(nameProblem_, refusal, Property::nameProblem);
}

void SnippetsPaneModel::add() {
    setQuery("");
    selectIfHeld(store_.add().id);
}

void SnippetsPaneModel::duplicate(const std::string& id) {
    const std::optional<Snippet> copy = store_.duplicate(id);
    selectIfHeld(copy ? std::optional(copy->id) : std::nullopt);
}

// Looks in library_, the copy left by the last refresh, so an id that has not arrived there clears
// the selection.
void SnippetsPaneModel::selectIfHeld(std::optional<std::string> id) {
    // An edit the store could not save is taken back before it returns.
    setSelected(id && library_.find(*id) ? std::move(id) : std::nullopt);
}

void SnippetsPaneModel::deleteItem(const std::string& id) {
    // The neighbour is found before the deletion, while the item still has a place in the filtered
    // list. With A, B, C visible, deleting B picks C and deleting C picks B; deleting a lone item,
    // or one the search hides, leaves nothing selected.
    const std::vector<Snippet> visible = library_.search(query_, locale_);
    const auto found = std::ranges::find(visible, id, &Snippet::id);
    std::optional<std::string> neighbour;
    if (found != visible.end()) {
        if (std::next(found) != visible.end()) {
            neighbour = std::next(found)->id;
        } else if (found != visible.begin()) {
            neighbour = std::prev(found)->id;
        }
    }
    store_.deleteItem(id);
    setSelected(std::move(neighbour));
}

void SnippetsPaneModel::refresh() {
    const SnippetSyncState& state = store_.state();
    publish(library_, state.library, Property::library);
    if (selected_ && !library_.find(*selected_)) {
        setSelected(std::nullopt);
    }
    const SnippetSyncState::Usage usage =
        state.usage(SnippetSyncState::budget, sync_.snippetIDsInCloud(), sync_.snippetKeyCap());
    publish(localOnly_, sync_.isSyncingNow() ? usage.localOnly : std::set<std::string>(),
            Property::localOnly);
    const bool available = sync_.isAvailable();
    // An unavailable service counts as off whatever its switch says, and its status is not asked
    // for.
    const bool syncOn = available && sync_.isOn();
    const SyncStatus status = available ? sync_.status() : SyncStatus{SyncStatus::Unavailable{}};
    publish(
        note_,
        SnippetSyncNote::make(syncOn, status, usage.used, static_cast<std::int64_t>(usage.localOnly.size())),
        Property::note);
}

} // namespace kestrova
