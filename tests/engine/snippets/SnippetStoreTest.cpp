/*
 * Runs a snippet store against in-memory defaults and a simulated scheduler, and checks what it
 * saves, reports and hands over for upload. The fixture's make() stacks a wrapper that can refuse
 * writes on top of the plain defaults, builds the store on the scheduler's main queue and points
 * its three callbacks at counters and lists in the fixture. A test usually sets up its snippets,
 * clears those records, makes one edit and then moves simulated time, so that whatever is left in
 * the records comes from that edit. Persisted data is read from the inner defaults, past the store
 * and the wrapper.
 */
#include "engine/snippets/SnippetStore.hpp"

#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/platform/RefusingUserDefaults.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;
using platform::InMemoryUserDefaults;

const std::string mac = "MAC-A";
// Seeding the ledger with a known Mac id makes stamps predictable, so tests can compare a whole
// SyncStamp. Tests that need a store without an identity pass their own dictionary to make().
const Dictionary ledger{{"KestrovaSyncLedger", Dictionary{{"mac", mac}, {"stamps", Dictionary{}}}}};

class SnippetStoreTest : public ::testing::Test {
protected:
    // Replaces the defaults, the wrapper and the store, but leaves the scheduler, idCount,
    // changes, written and handedOver as they were. A test that calls it in a loop therefore has
    // to reset the records itself, and ids go on counting from the previous round.
    void make(Dictionary stored = ledger) {
        defaults = std::make_shared<InMemoryUserDefaults>(std::move(stored));
        storage = std::make_shared<fixtures::RefusingUserDefaults>(defaults);
        store = SnippetStore::make(storage, scheduler, scheduler->mainQueue(), [this] { return nextID(); });
        store->setOnChange([this] { ++changes; });
        store->setOnWritten([this](bool saved) { written.push_back(saved); });
        store->setOnLocalChange(
            [this](const std::vector<SnippetEntry>& entries) { handedOver.push_back(entries); });
    }

    std::string nextID() { return "ID" + std::to_string(++idCount); }
    double now() const { return scheduler->wallDate(); }
    // Reduces one hand-over to its ids in the order they were handed over, so order can be checked
    // without comparing whole entries. The at() call throws if that hand-over did not happen,
    // instead of reading past the end.
    std::vector<std::string> handedOverIDs(std::size_t call) const {
        std::vector<std::string> ids;
        for (const SnippetEntry& entry : handedOver.at(call)) {
            ids.push_back(entry.id());
        }
        return ids;
    }

    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<InMemoryUserDefaults> defaults;
    /// What the store writes through; it can refuse writes as a read-only folder does.
    std::shared_ptr<fixtures::RefusingUserDefaults> storage;
    std::shared_ptr<SnippetStore> store;
    int idCount = 0;
    int changes = 0;
    // One element per reported save, true when it was stored and false when it was refused.
    std::vector<bool> written;
    std::vector<std::vector<SnippetEntry>> handedOver;
};

TEST_F(SnippetStoreTest, AddStampsSavesAndHandsOverAtOnce) {
    make();
    const Snippet snippet = store->add();
    EXPECT_EQ(snippet.name, "New Snippet");
    EXPECT_EQ(snippet.id, "ID1");
    // Simulated time stands still between add() and this call, so exact equality of the two
    // doubles is right here.
    EXPECT_EQ(snippet.created, now());
    EXPECT_EQ(snippet.stamp, (SyncStamp{now(), mac}));
    for (const char* key : {"KestrovaSnippets", "KestrovaSnippetDeletions", "KestrovaSnippetRecent"}) {
        EXPECT_TRUE(defaults->value(key)) << key;
    }
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0], std::vector<SnippetEntry>{{snippet}});
}

// With no ledger stored, the store has to come up with a Mac id itself. The stamp must carry the
// same id that lands in the ledger, and the second add shows that the id is kept rather than made
// anew for each stamp.
TEST_F(SnippetStoreTest, AStoreWithoutALedgerStampsWithTheIdItStoresThere) {
    make({});
    const Snippet snippet = store->add();
    const auto stored = defaults->value("KestrovaSyncLedger");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored->find("mac")->string(), snippet.stamp.by);
    EXPECT_EQ(store->add().stamp.by, snippet.stamp.by);
}

TEST_F(SnippetStoreTest, SubjectAndBodyEditsWaitForThreeQuietSeconds) {
    make();
    const std::string second = store->add().id;
    const std::string first = store->add().id;
    handedOver.clear();
    // The later id first: the hand-over is in ascending id order all the same.
    store->setBody(first, "One");
    scheduler->sleep(1);
    store->setSubject(second, "Re");
    scheduler->sleep(1);
    store->setSubject(second, "Re: again");
    // The edits fall at 0, 1 and 2 seconds, and each one restarts the wait, so the hand-over is
    // due at 5. This runs to 4.9 and finds nothing; the next step runs to 5.1 and finds both
    // snippets in one call. A wait counted from the first edit would already have fired at 3.
    scheduler->runUntil(scheduler->now() + 2.9);
    EXPECT_TRUE(handedOver.empty());
    scheduler->runUntil(scheduler->now() + 0.2);
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOverIDs(0), (std::vector<std::string>{"ID1", "ID2"}));
    scheduler->runUntilIdle();
    EXPECT_EQ(handedOver.size(), 1u);
}

TEST_F(SnippetStoreTest, EditsThatChangeNothingStoreAndScheduleNothing) {
    // Taken from a machine whose clock runs a year ahead: a change of it would note its stamp.
    const Snippet ahead{"AHEAD", "Ahead", "", "Later", now(), {now() + 31'536'000, "MAC-Z"}};
    Dictionary stored = ledger;
    stored.emplace("KestrovaSnippets", Array{ahead.propertyList()});
    make(stored);
    const Snippet snippet = store->add();
    // Lets the real edit and its hand-over finish first, so that the cases below start with
    // nothing waiting.
    store->setBody(snippet.id, "Hello");
    scheduler->runUntilIdle();
    struct Case {
        const char* name;
        std::function<std::optional<SnippetProblem>()> edit;
        std::optional<SnippetProblem> problem;
    };
    const std::vector<Case> cases{
        {"the same body", [&] { return store->setBody(snippet.id, "Hello"); }, std::nullopt},
        {"a body over the limit", [&] { return store->setBody(snippet.id, std::string(20001, 'x')); },
         SnippetProblem::bodyTooLong},
        {"a body for an unknown id", [&] { return store->setBody("nobody", "Hi"); }, std::nullopt},
        {"a taken name", [&] { return store->rename(store->add().id, "New Snippet"); },
         SnippetProblem::nameTaken},
        {"the same body of one stamped ahead", [&] { return store->setBody(ahead.id, ahead.body); },
         std::nullopt},
        {"a taken name for one stamped ahead", [&] { return store->rename(ahead.id, "New Snippet"); },
         SnippetProblem::nameTaken},
        {"a body over the limit for one stamped ahead",
         [&] { return store->setBody(ahead.id, std::string(20001, 'x')); }, SnippetProblem::bodyTooLong},
    };
    for (const Case& test : cases) {
        // The store lives on through all the cases, so each one is measured against counts taken
        // just before it.
        const std::size_t writes = defaults->writeCount();
        const int changesBefore = changes;
        handedOver.clear();
        const bool renames = std::string(test.name) == "a taken name";
        EXPECT_EQ(test.edit(), test.problem) << test.name;
        // An upload scheduled by mistake would show only after its delay, so the scheduler is
        // drained before the counts are compared.
        scheduler->runUntilIdle();
        // Adding the snippet to rename writes, reports and hands over once.
        EXPECT_EQ(defaults->writeCount(), writes + (renames ? 1 : 0)) << test.name;
        EXPECT_EQ(changes, changesBefore + (renames ? 1 : 0)) << test.name;
        EXPECT_EQ(handedOver.size(), renames ? 1u : 0u) << test.name;
    }
}

TEST_F(SnippetStoreTest, AnEmptyBodyIsStoredReportedAndHandedOver) {
    make();
    const Snippet snippet = store->add();
    store->setBody(snippet.id, "Hi");
    handedOver.clear();
    // Unlike bodyTooLong and nameTaken, bodyEmpty does not reject the edit: the problem is
    // returned, yet the empty text replaces "Hi" in the library and is uploaded.
    EXPECT_EQ(store->setBody(snippet.id, ""), SnippetProblem::bodyEmpty);
    EXPECT_EQ(store->library().find(snippet.id)->body, "");
    scheduler->runUntilIdle();
    EXPECT_EQ(handedOver.size(), 1u);
}

TEST_F(SnippetStoreTest, FlushHandsOverWhatWaitsAndDisarms) {
    make();
    const Snippet snippet = store->add();
    handedOver.clear();
    store->flushUploads();
    EXPECT_TRUE(handedOver.empty());
    store->setSubject(snippet.id, "Quitting");
    store->flushUploads();
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0][0].record()->subject, "Quitting");
    // Passes the moment when the subject edit's own wait would have ended. A flush that left the
    // timer armed would produce a second hand-over here.
    scheduler->runUntilIdle();
    EXPECT_EQ(handedOver.size(), 1u);
}

TEST_F(SnippetStoreTest, NoDelayHandsOverAtOnce) {
    make();
    const Snippet snippet = store->add();
    handedOver.clear();
    store->setUploadDelay(Duration());
    // The scheduler is not run after this edit, so the hand-over must come from within the call
    // itself and not from a timer of zero length.
    store->setSubject(snippet.id, "Now");
    EXPECT_EQ(handedOver.size(), 1u);
}

TEST_F(SnippetStoreTest, AReleasedStoreHandsNothingOver) {
    make();
    const Snippet snippet = store->add();
    handedOver.clear();
    store->setSubject(snippet.id, "Gone");
    // The scheduler outlives the store and may still hold the armed timer. Running it afterwards
    // must neither reach into the destroyed store nor deliver the edit that was waiting.
    store.reset();
    scheduler->runUntilIdle();
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(SnippetStoreTest, DeleteLeavesAMarkerAndTrimsTheRecents) {
    make();
    const Snippet kept = store->add();
    const Snippet deleted = store->add();
    store->noteInserted(deleted.id);
    store->noteInserted(kept.id);
    store->setBody(deleted.id, "Pending");
    handedOver.clear();
    // One second is shorter than the three-second wait, so the body edit is still pending when the
    // delete comes. It also gives the marker a later stamp than the one the snippet got when
    // added.
    scheduler->sleep(1);
    store->deleteItem(deleted.id);
    EXPECT_EQ(store->recents().ids, std::vector<std::string>{kept.id});
    const SnippetEntry marker = SnippetEntry::deleted(deleted.id, {now(), mac});
    EXPECT_EQ(defaults->value("KestrovaSnippetDeletions"),
              PropertyList(Dictionary{{deleted.id, Dictionary{{"at", now()}, {"by", mac}}}}));
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0], std::vector<SnippetEntry>{marker});
    // The body edit still waits, and hands the marker over again.
    scheduler->runUntilIdle();
    ASSERT_EQ(handedOver.size(), 2u);
    EXPECT_EQ(handedOver[1], std::vector<SnippetEntry>{marker});
}

TEST_F(SnippetStoreTest, AnEditThatCannotBeSavedIsTakenBackToldAndNeverHandedOver) {
    struct Case {
        const char* name;
        std::function<void(const std::string& id)> edit;
    };
    // The lambdas read the fixture's store member when they are called, not when this table is
    // built. That matters because the store is still null here and make() replaces it for every
    // case.
    const std::vector<Case> cases{
        {"add", [&](const std::string&) { store->add(); }},
        {"duplicate", [&](const std::string& id) { store->duplicate(id); }},
        {"rename", [&](const std::string& id) { store->rename(id, "Thanks"); }},
        {"subject", [&](const std::string& id) { store->setSubject(id, "Re"); }},
        {"body", [&](const std::string& id) { store->setBody(id, "Hi"); }},
        {"delete", [&](const std::string& id) { store->deleteItem(id); }},
    };
    for (const Case& test : cases) {
        make();
        const std::string id = store->add().id;
        // Puts the snippet into the recents, so that a refused delete has a trimmed recents list
        // to restore as well as the library.
        store->noteInserted(id);
        scheduler->runUntilIdle();
        const SnippetSyncState stored = store->state();
        const std::vector<std::string> recents = store->recents().ids;
        changes = 0;
        written.clear();
        handedOver.clear();

        storage->refusing = true;
        test.edit(id);
        scheduler->runUntilIdle();
        // A pending upload can leave by its timer or by a flush. Both are tried, so an edit that
        // was taken back but left its upload queued would be caught.
        store->flushUploads();
        EXPECT_EQ(written, std::vector<bool>{false}) << test.name;
        EXPECT_EQ(store->state(), stored) << test.name;
        EXPECT_EQ(store->recents().ids, recents) << test.name;
        EXPECT_EQ(changes, 1) << test.name << ": the pane is told to show what is stored";
        EXPECT_TRUE(handedOver.empty()) << test.name;

        storage->refusing = false;
        // Repeating the same edit once writes work again shows that the refusal left nothing
        // behind that blocks it, such as a name still counted as taken.
        test.edit(id);
        EXPECT_EQ(written, (std::vector<bool>{false, true})) << test.name;
        EXPECT_NE(store->state(), stored) << test.name;
    }
}

TEST_F(SnippetStoreTest, DeletingAnUnknownIdDoesNothing) {
    make();
    const std::size_t writes = defaults->writeCount();
    store->deleteItem("unknown");
    EXPECT_EQ(defaults->writeCount(), writes);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(SnippetStoreTest, InsertionsKeepTheThreeLatestAndNeverTravel) {
    make();
    std::vector<std::string> ids;
    for (int index = 0; index < 4; ++index) {
        ids.push_back(store->add().id);
    }
    handedOver.clear();
    changes = 0;
    const std::size_t writtenBefore = defaults->writtenKeys().size();
    store->noteInserted("unknown");
    EXPECT_EQ(changes, 0);
    for (const std::string& id : ids) {
        store->noteInserted(id);
    }
    store->noteInserted(ids[1]);
    // After the four insertions the list is ID4, ID3, ID2, with ID1 pushed out. Inserting ID2
    // again moves it to the front instead of listing it twice, which gives ID2, ID4, ID3.
    EXPECT_EQ(store->recents().ids, (std::vector<std::string>{ids[1], ids[3], ids[2]}));
    EXPECT_EQ(defaults->value("KestrovaSnippetRecent"), PropertyList(Array{ids[1], ids[3], ids[2]}));
    const std::vector<std::string> written = defaults->writtenKeys();
    // Looks only at the keys written since the baseline: four first insertions and one repeat make
    // five. The baseline precedes the unknown id, so a write caused by that call would show up
    // here too.
    EXPECT_EQ(
        std::vector<std::string>(written.begin() + static_cast<std::ptrdiff_t>(writtenBefore), written.end()),
        std::vector<std::string>(5, "KestrovaSnippetRecent"));
    EXPECT_EQ(changes, 5);
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(SnippetStoreTest, ReadsWhatItCanOfTheStoredKeys) {
    const PropertyList snippet =
        Snippet{.id = "S1", .name = "Hi", .subject = "", .body = "Hello", .created = 5, .stamp = {5, "M"}}
            .propertyList();
    struct Case {
        const char* name;
        Dictionary stored;
        std::map<std::string, SyncStamp> deletions;
        std::size_t snippets;
        std::vector<std::string> recents;
    };
    // How much is dropped depends on the key. A bad library element or an incomplete marker is
    // skipped on its own, while one element that is no string empties the whole recents list. An
    // integer time of 7 is read as 7.0.
    const std::vector<Case> cases{
        {"an integer time",
         {{"KestrovaSnippetDeletions", Dictionary{{"D1", Dictionary{{"at", 7}, {"by", "M"}}}}}},
         {{"D1", {7, "M"}}},
         0,
         {}},
        {"a marker without its Mac",
         {{"KestrovaSnippetDeletions", Dictionary{{"D1", Dictionary{{"at", 7.0}}}}}},
         {},
         0,
         {}},
        {"markers that are no dictionary", {{"KestrovaSnippetDeletions", Array{"D1"}}}, {}, 0, {}},
        {"a library element that is no snippet", {{"KestrovaSnippets", Array{snippet, "junk"}}}, {}, 1, {}},
        {"recents beyond three",
         {{"KestrovaSnippetRecent", Array{"a", "b", "c", "d"}}},
         {},
         0,
         {"a", "b", "c"}},
        {"recents that are not all strings", {{"KestrovaSnippetRecent", Array{"a", 1}}}, {}, 0, {}},
    };
    for (const Case& test : cases) {
        make(test.stored);
        EXPECT_EQ(store->state().deletions, test.deletions) << test.name;
        EXPECT_EQ(store->library().snippets.size(), test.snippets) << test.name;
        EXPECT_EQ(store->recents().ids, test.recents) << test.name;
        // Loading must not write repairs back. These dictionaries hold no ledger either, so
        // creating a store does not save a Mac id; that waits until a later edit needs one.
        EXPECT_EQ(defaults->writeCount(), 0u) << test.name;
    }
}

} // namespace
} // namespace kestrova
