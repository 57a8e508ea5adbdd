/*
 * Checks the model behind a snippets list: selection, search, name drafts, problems, change
 * notices and notes on what does not reach iCloud. Edits go from the model to the store, which
 * changes its state and calls back before returning, so the model is up to date as soon as an edit
 * returns. Changes from elsewhere are written straight into the store's state and then announced.
 * The fake sync gives no notice of its own, so tests call refresh() after altering it. The last
 * test uses a simulated machine and cloud server in place of the fakes.
 */
#include "engine/panes/SnippetsPaneModel.hpp"

#include "support/engine/SyncMachines.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <memory>

namespace kestrova {
namespace {

using Property = SnippetsPaneModel::Property;

/// A store over a snippet state that calls back before each edit returns, as the real one does.
class FakeStore : public SnippetsPaneStore {
public:
    SnippetSyncState snippets;
    // Holds one callback; installing another replaces it. It is empty until a model is made over
    // the store.
    std::function<void()> onChange;
    // Lets a test show that making a model installs the callback exactly once.
    int callbackInstalls = 0;

    const SnippetSyncState& state() const override { return snippets; }
    void setOnChange(std::function<void()> callback) override {
        onChange = std::move(callback);
        ++callbackInstalls;
    }
    void setOnWritten(std::function<void(bool)>) override {}
    Snippet add() override {
        const Snippet added = snippets.library.add(nextID(), stamp());
        // Announcing before the return lets the model take in the new snippet before it tries to
        // select the returned ID.
        announce();
        return added;
    }
    std::optional<Snippet> duplicate(const std::string& id) override {
        // The ID is drawn before the library looks for the original, so a failed duplicate still
        // uses up a number: after "new-1", a failure takes "new-2" and the next success is
        // "new-3".
        auto copy = snippets.library.duplicate(id, nextID(), stamp());
        if (copy) {
            announce();
        }
        return copy;
    }
    std::optional<SnippetProblem> rename(const std::string& id, const std::string& name) override {
        auto refusal = snippets.library.rename(id, name, stamp());
        // A refusal means the library kept the old name, so there is no change to announce and the
        // caller gets the reason instead.
        if (!refusal) {
            announce();
        }
        return refusal;
    }
    void deleteItem(const std::string& id) override {
        // An unknown ID deletes nothing and announces nothing.
        if (snippets.deleteItem(id, stamp())) {
            announce();
        }
    }

    /// A change that arrives from iCloud.
    void announce() {
        if (onChange) {
            onChange();
        }
    }

    // Adds a snippet behind the model's back, without drawing an ID or calling back. If a model
    // already exists, follow it with announce() or refresh(). Its stamp of 1 is older than the
    // stamps of 100 and up that the store's own edits carry.
    void put(const std::string& id, const std::string& name, const std::string& body = "Hello") {
        snippets.library.snippets.push_back(Snippet{id, name, "", body, 1, SyncStamp{1, "mac"}});
    }

private:
    std::string nextID() { return "new-" + std::to_string(++counter_); }
    SyncStamp stamp() { return SyncStamp{100.0 + counter_, "mac"}; }

    int counter_ = 0;
};

class FakeSync : public SnippetsPaneSync {
public:
    std::set<std::string> inCloud;
    bool syncing = false;
    bool available = true;
    bool on = true;
    SyncStatus current{SyncStatus::Synced{}};
    // Well above the 45 snippets the note tests use, so there the byte budget is what overflows
    // and not the number of keys.
    std::size_t keyCap = 1000;

    std::set<std::string> snippetIDsInCloud() const override { return inCloud; }
    bool isSyncingNow() const override { return syncing; }
    bool isAvailable() const override { return available; }
    bool isOn() const override {
        // The expectation sits in the fake so that any test here fails if the model asks for this
        // without first finding sync available. status() below keeps the same rule.
        EXPECT_TRUE(available) << "isOn read while sync is unavailable";
        return on;
    }
    SyncStatus status() const override {
        EXPECT_TRUE(available) << "status read while sync is unavailable";
        return current;
    }
    std::size_t snippetKeyCap() const override { return keyCap; }
};

struct Pane {
    // The store and sync are declared before the model because members are destroyed in reverse
    // order: the model goes first, while both still exist.
    FakeStore store;
    FakeSync sync;
    std::shared_ptr<SnippetsPaneModel> model;

    explicit Pane(const std::vector<std::string>& names = {}) {
        // IDs count from 1, so the first name gets "id1". The snippets are in place before the
        // model is made, so no announcement is needed.
        for (std::size_t index = 0; index < names.size(); ++index) {
            store.put("id" + std::to_string(index + 1), names[index]);
        }
        model = SnippetsPaneModel::make(store, sync, icu::Locale::getEnglish(), {});
    }
};

// The search for "tha" would hide a row called "New Snippet", so the query is cleared first. The
// observer then hears of the library before the selection, so the selected ID belongs to a library
// already announced.
TEST(SnippetsPaneModel, AddClearsTheSearchAndSelectsTheNewSnippet) {
    Pane pane({"Thanks"});
    pane.model->setQuery("tha");
    std::vector<Property> told;
    pane.model->setObserver([&](Property property) { told.push_back(property); });

    pane.model->add();
    EXPECT_EQ(pane.model->query(), "");
    EXPECT_EQ(pane.model->selected(), "new-1");
    ASSERT_NE(pane.model->current(), nullptr);
    EXPECT_EQ(pane.model->name(), "New Snippet");
    EXPECT_EQ(told, (std::vector<Property>{Property::query, Property::library, Property::selected}));

    pane.model->add();
    EXPECT_EQ(pane.model->name(), "New Snippet 2");
}

// The copy gets a numbered name, "Thanks 2". A duplicate that fails clears the selection instead
// of leaving the former one in place.
TEST(SnippetsPaneModel, DuplicateSelectsTheCopyOrNothing) {
    Pane pane({"Thanks"});
    pane.model->setSelected("id1");
    pane.model->duplicate("id1");
    EXPECT_EQ(pane.model->selected(), "new-1");
    EXPECT_EQ(pane.model->name(), "Thanks 2");
    pane.model->duplicate("missing");
    EXPECT_EQ(pane.model->selected(), std::nullopt);
}

// The selection moves to the next visible row, or to the previous one when the last is deleted:
// removing id3 of five selects id4, and removing id5 also selects id4. It follows the deleted row
// and not the former selection, so deleting id3 while id1 is selected still gives id4. A row that
// is hidden by the search or unknown has no visible neighbour, and the selection becomes empty.
TEST(SnippetsPaneModel, DeleteSelectsTheVisibleNeighbour) {
    const std::vector<std::string> names{"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
    const struct {
        std::string name;
        std::string query;
        std::optional<std::string> selectedBefore;
        std::string deleted;
        std::optional<std::string> selectedAfter;
    } cases[] = {
        {"third of five", "", "id3", "id3", "id4"},
        {"last", "", "id5", "id5", "id4"},
        {"only visible", "delta", "id4", "id4", std::nullopt},
        {"another row", "", "id1", "id3", "id4"},
        {"not visible", "echo", "id1", "id3", std::nullopt},
        {"unknown", "", "id2", "missing", std::nullopt},
    };
    for (const auto& testCase : cases) {
        Pane pane(names);
        pane.model->setQuery(testCase.query);
        pane.model->setSelected(testCase.selectedBefore);
        pane.model->deleteItem(testCase.deleted);
        EXPECT_EQ(pane.model->selected(), testCase.selectedAfter) << testCase.name;
        // The model's library must match the store's even when the ID was unknown and no callback
        // came.
        EXPECT_EQ(pane.model->library(), pane.store.state().library) << testCase.name;
    }
}

// A refused name lives on as a draft: name() returns what was typed while the library keeps
// "Thanks". Selecting another snippet, or having a name accepted, drops the draft and its problem.
TEST(SnippetsPaneModel, KeepsARefusedNameInTheFieldUntilTheSelectionChanges) {
    Pane pane({"Thanks", "Regards"});
    pane.model->setSelected("id1");

    pane.model->setName("Regards");
    EXPECT_EQ(pane.model->name(), "Regards");
    EXPECT_EQ(pane.model->library().find("id1")->name, "Thanks");
    EXPECT_EQ(pane.model->problems().front(), SnippetProblem::nameTaken);

    pane.model->setName("");
    EXPECT_EQ(pane.model->nameProblem(), SnippetProblem::nameEmpty);
    EXPECT_EQ(pane.model->problems().front(), SnippetProblem::nameEmpty);

    // Going away and back is enough to lose the draft, so the field shows the stored name again.
    pane.model->setSelected("id2");
    pane.model->setSelected("id1");
    EXPECT_EQ(pane.model->nameDraft(), std::nullopt);
    EXPECT_EQ(pane.model->name(), "Thanks");
    EXPECT_TRUE(pane.model->problems().empty());

    pane.model->setName("Thanks a lot");
    EXPECT_EQ(pane.model->library().find("id1")->name, "Thanks a lot");
    EXPECT_EQ(pane.model->nameDraft(), std::nullopt);
    EXPECT_EQ(pane.model->nameProblem(), std::nullopt);
}

// Both stored snippets are called "Same", yet no name problem is listed, because name problems
// come from a refused draft only. With nothing selected the list is empty.
TEST(SnippetsPaneModel, ListsBodyAndSubjectProblemsButNotTheStoredName) {
    Pane pane;
    pane.store.put("a", "Same", "");
    pane.store.put("b", "Same", "{cursor} and {cursor}");
    // Index 1 is snippet "b", since put() appends. Writing to the state directly needs the
    // announce() that follows.
    pane.store.snippets.library.snippets[1].subject = "Re: {cursor}";
    pane.store.announce();

    EXPECT_TRUE(pane.model->problems().empty());
    pane.model->setSelected("a");
    EXPECT_EQ(pane.model->problems(), std::vector<SnippetProblem>{SnippetProblem::bodyEmpty});
    pane.model->setSelected("b");
    EXPECT_EQ(pane.model->problems(),
              (std::vector<SnippetProblem>{SnippetProblem::severalCursors, SnippetProblem::cursorInSubject}));
    // Adds a refused draft to the two existing problems, which fixes the order of the list: name,
    // then body, then subject.
    pane.model->setName("");
    EXPECT_EQ(pane.model->problems(),
              (std::vector<SnippetProblem>{SnippetProblem::nameEmpty, SnippetProblem::severalCursors,
                                           SnippetProblem::cursorInSubject}));
}

TEST(SnippetsPaneModel, DropsASelectionDeletedElsewhere) {
    Pane pane({"Thanks", "Regards"});
    pane.model->setSelected("id2");
    pane.model->setName("Regards");
    // Deletes in the state itself, with another machine's stamp, as a change from elsewhere would;
    // the model learns of it only through announce(). With no current snippet left, name() must
    // return an empty string.
    pane.store.snippets.deleteItem("id2", SyncStamp{500, "other-mac"});
    pane.store.announce();
    EXPECT_EQ(pane.model->selected(), std::nullopt);
    EXPECT_EQ(pane.model->nameDraft(), std::nullopt);
    EXPECT_EQ(pane.model->current(), nullptr);
    EXPECT_EQ(pane.model->name(), "");
}

TEST(SnippetsPaneModel, TellsTheObserverBeforeEachRealChange) {
    Pane pane({"Thanks"});
    std::vector<std::pair<Property, std::string>> told;
    // Recording the query at the moment of the notice shows the timing: the observer still sees ""
    // while the query is on its way to "th". A notice sent afterwards would record "th".
    pane.model->setObserver([&](Property property) { told.emplace_back(property, pane.model->query()); });
    pane.model->setQuery("th");
    // The repeated query, the selection that was already empty and the refresh without news change
    // nothing, so the list of notices stays at one entry.
    pane.model->setQuery("th");
    pane.model->setSelected(std::nullopt);
    pane.model->refresh();
    EXPECT_EQ(told, (std::vector<std::pair<Property, std::string>>{{Property::query, ""}}));
}

// After the reset, the store changes and announces twice. Nothing is asserted about the result;
// the point is that the store's callback no longer reaches into the destroyed model.
TEST(SnippetsPaneModel, StopsListeningOnceGone) {
    Pane pane({"Thanks"});
    EXPECT_EQ(pane.store.callbackInstalls, 1);
    pane.model.reset();
    pane.store.put("id2", "Regards");
    pane.store.announce();
    pane.store.add();
}

/// 45 snippets of 19,000 bytes: more than the 800,000 bytes iCloud gives snippets.
void fillPastTheBudget(FakeStore& store) {
    // The bodies alone come to 45 × 19,000 = 855,000 bytes, while 42 of them would still fit with
    // 798,000. put() does not call back, so the caller must refresh the model.
    for (int index = 1; index <= 45; ++index) {
        store.put("big" + std::to_string(index), "Big " + std::to_string(index), std::string(19000, 'x'));
    }
}

TEST(SnippetsPaneModel, NotesWhatStaysOnThisMac) {
    // Gives null both when there is no note and when the note is of another kind.
    const auto overBudget = [](const SnippetsPaneModel& model) {
        return model.note() ? std::get_if<SnippetSyncNote::OverBudget>(&model.note()->value) : nullptr;
    };
    // The note column is compared only in rows that do not end over budget. The overflowing rows
    // with sync available and on hold nullopt there and are checked for a count of local snippets
    // instead. The last column tells whether single snippets are marked as well: "quota exceeded",
    // with syncing false, has the count but no marks.
    const struct {
        std::string name;
        bool available;
        bool on;
        SyncStatus status;
        bool syncing;
        bool overflowing;
        std::optional<SnippetSyncNote> note;
        bool marksLocalOnly;
    } cases[] = {
        {"unavailable", false, true, SyncStatus{SyncStatus::Synced{}}, false, true,
         SnippetSyncNote{SnippetSyncNote::Unavailable{}}, false},
        {"off", true, false, SyncStatus{SyncStatus::Off{}}, false, true,
         SnippetSyncNote{SnippetSyncNote::Off{}}, false},
        {"signed out", true, true, SyncStatus{SyncStatus::SignedOut{}}, false, false,
         SnippetSyncNote{SnippetSyncNote::SignedOut{}}, false},
        {"everything fits", true, true, SyncStatus{SyncStatus::Synced{}}, true, false, std::nullopt, false},
        {"over budget", true, true, SyncStatus{SyncStatus::Synced{}}, true, true, std::nullopt, true},
        {"quota exceeded", true, true, SyncStatus{SyncStatus::QuotaExceeded{}}, false, true, std::nullopt,
         false},
    };
    for (const auto& testCase : cases) {
        Pane pane;
        pane.sync.available = testCase.available;
        pane.sync.on = testCase.on;
        pane.sync.current = testCase.status;
        pane.sync.syncing = testCase.syncing;
        if (testCase.overflowing) {
            fillPastTheBudget(pane.store);
        }
        pane.model->refresh();
        // Sync that is unavailable or off takes precedence over the budget: those rows overflow
        // too, yet expect their own note and no marks.
        if (testCase.overflowing && testCase.available && testCase.on) {
            const auto* over = overBudget(*pane.model);
            ASSERT_NE(over, nullptr) << testCase.name;
            EXPECT_GT(over->localOnly, 0) << testCase.name;
            EXPECT_EQ(pane.model->localOnly().size(),
                      testCase.marksLocalOnly ? static_cast<std::size_t>(over->localOnly) : 0U)
                << testCase.name;
        } else {
            EXPECT_EQ(pane.model->note(), testCase.note) << testCase.name;
            EXPECT_TRUE(pane.model->localOnly().empty()) << testCase.name;
        }
    }
}

// With bodies of two characters, the 1,100 snippets run into the cap on keys and not into the byte
// budget. The rest must show up as local although sync itself reports Synced.
TEST(SnippetsPaneModel, MoreSnippetsThanKeysStayLocalWithoutAQuotaReport) {
    PropertyList::Array library;
    for (int index = 0; index < 1100; ++index) {
        // Padding to four digits, S0000 to S1099, makes the text order of the IDs the same as
        // their numeric order.
        const std::string id = fmt::format("S{:04}", index);
        library.push_back(Snippet{
            .id = id,
            .name = id,
            .subject = "",
            .body = "Hi",
            .created = 1000.0 + index,
            .stamp = {1000.0 + index,
                      "A"}}.propertyList());
    }
    const auto scheduler = std::make_shared<sim::SimScheduler>();
    const auto server = sim::FakeCloudServer::make();
    SyncMachine a("A", scheduler, server,
                  {.clockOffset = 0, .stored = {{"KestrovaSnippets", library}}, .available = true});
    a.sync->setOn(true);
    ASSERT_TRUE(settle(*scheduler, *server));
    const std::size_t inCloud = a.sync->snippetIDsInCloud().size();
    EXPECT_EQ(inCloud, a.sync->snippetKeyCap());
    // The snippet cap must leave keys free on the server for other settings. The sendKey edit
    // below relies on this: its value has to arrive although the snippets have used up their
    // share.
    EXPECT_LT(server->keys().size(), platform::CloudLimits::maxKeys);
    EXPECT_TRUE(std::holds_alternative<SyncStatus::Synced>(a.sync->status().value));

    a.edit([](KestrovaSettings& settings) { settings.sendKey = SendKey::sendAndArchive; });
    EXPECT_EQ(SyncRecord::fromPropertyList(server->value("sendKey").value())->value,
              PropertyList("sendAndArchive"));

    // Made only after sync has settled, so the model takes its marks and note from the finished
    // state without a refresh.
    const auto pane = SnippetsPaneModel::make(*a.snippets, *a.sync, icu::Locale("en_US"), {});
    EXPECT_EQ(pane->localOnly().size(), 1100 - inCloud);
    ASSERT_TRUE(pane->note());
    const auto* over = std::get_if<SnippetSyncNote::OverBudget>(&pane->note()->value);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->localOnly, static_cast<std::int64_t>(1100 - inCloud));
}

} // namespace
} // namespace kestrova
