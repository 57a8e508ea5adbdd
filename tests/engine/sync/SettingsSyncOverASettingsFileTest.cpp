// The sync service over a real settings file: what happens to that file outside the program (a
// removal, a save the program did not live to stamp) reaches sync as it should.

#include "core/keys/KeyBinding.hpp"
#include "core/stamps/SyncRecord.hpp"
#include "core/sync/SyncLedger.hpp"
#include "engine/identity/MacIdentity.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "engine/sync/SettingsSync.hpp"
#include "platform/clock/ManualClock.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/defaults/FileUserDefaults.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "sim/system/FakeMachineUser.hpp"
#include "support/platform/Eventually.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

/// The settings file as the program's stores use it, which another process writes once, as a
/// careful writer does (under the lock, read, change, rename), at one point of the first of the
/// program's saves that carries what `Outside::when` looks for.
class WrittenFromOutside final : public platform::UserDefaults {
public:
    // Where edit() lets the other writer in. setValues() does not look at it, because its values
    // were worked out before the call.
    enum class Point {
        /// Before the save reads the file for its change.
        beforeTheSaveReads,
        /// While the save works its change out: the other writer waits for the file's lock.
        whileTheSaveChanges,
    };
    // One pending write: `when` is asked about the values a save carries, and `write` runs for the
    // first save it accepts. Without a `point` the write comes before the save reads the file.
    struct Outside {
        std::function<bool(const PropertyList::Dictionary& values)> when;
        std::function<void()> write;
        Point point = Point::beforeTheSaveReads;
    };

    explicit WrittenFromOutside(std::shared_ptr<platform::UserDefaults> file) : file_(std::move(file)) {}

    std::optional<PropertyList> value(const std::string& key) const override { return file_->value(key); }
    bool setValues(const PropertyList::Dictionary& values,
                   const std::vector<std::string>& removedKeys) override {
        // A save made of values read before: whatever the point, the other writer comes between.
        if (outside && outside->when(values)) {
            // std::exchange empties `outside` before `write` runs, so the write happens once, and
            // a test can take the empty optional as proof that it was set off.
            std::exchange(outside, std::nullopt)->write();
        }
        return file_->setValues(values, removedKeys);
    }
    // Passes the edit on to the file and slips the other writer in at the chosen point. For
    // beforeTheSaveReads the editor is first run on the present values, only to learn what it
    // would store; the outside write follows, and the real edit then reads its result. For
    // whileTheSaveChanges the write starts from inside the editor and gets its turn once the
    // file's edit has let go of the lock.
    bool edit(const Editor& editor) override {
        // An editor may run more than once: run first here, it tells what the save carries.
        if (outside && outside->point == Point::beforeTheSaveReads &&
            outside->when(editor([this](const std::string& key) { return file_->value(key); }).values)) {
            std::exchange(outside, std::nullopt)->write();
        }
        std::thread other;
        const bool saved = file_->edit([&](const Stored& stored) {
            Edit change = editor(stored);
            if (outside && outside->when(change.values)) {
                // The write needs a thread of its own: called from here directly, it would wait
                // for the lock that this very edit holds. Emptying `outside` also matters when the
                // editor is run again, since assigning to a std::thread that is still joinable
                // ends the process.
                other = std::thread(std::exchange(outside, std::nullopt)->write);
            }
            return change;
        });
        // Joined only after the file's edit has returned, as a join inside the editor would wait
        // for a writer that is itself waiting for the lock. Once edit() returns, both writes are
        // therefore over, and whatever the write refers to was alive throughout.
        if (other.joinable()) {
            other.join();
        }
        return saved;
    }
    void synchronize() override { file_->synchronize(); }
    std::optional<double> writtenBeforeOpening() const override { return file_->writtenBeforeOpening(); }
    [[nodiscard]] Observation observe(std::vector<std::string> keys,
                                      std::shared_ptr<platform::WorkQueue> queue,
                                      KeyObserver observer) override {
        return file_->observe(std::move(keys), std::move(queue), std::move(observer));
    }

    // Set by a test to arm one outside write; empty again as soon as that write has been set off.
    std::optional<Outside> outside;

private:
    // The real file. The wrapper keeps no values of its own, so what it answers is what the file
    // object answers.
    std::shared_ptr<platform::UserDefaults> file_;
};

// Leaves the stamp at its default for the caller to set, since a stamp names a machine, and this
// machine's id is known only once a program has been opened.
QuickFile shortcut(std::string id, std::string mailbox, const std::string& key, double created) {
    QuickFile made;
    made.id = std::move(id);
    made.mailbox = {std::move(mailbox)};
    made.key = KeyBinding::key(key);
    made.created = created;
    return made;
}

/// Whether a save carries `key`.
std::function<bool(const PropertyList::Dictionary&)> carrying(std::string key) {
    // The predicate owns its key, so it stays valid after the argument is gone. It looks for the
    // key alone: a save that carries an unchanged value under it counts too.
    return [key = std::move(key)](const PropertyList::Dictionary& values) { return values.contains(key); };
}

// Holds what outlasts a run of the program: the folder, the queue, the clock and the log. Ending
// one Program and opening another is therefore a restart over the same settings file and cloud
// folder, with time going on from where it stood.
class SettingsSyncOverASettingsFileTest : public ::testing::Test {
protected:
    // In seconds since 1970. Stamps and file times in the tests are written as offsets from it, so
    // their order can be read off directly.
    static constexpr double startTime = 1'800'000'000;

    /// One run of the program: its settings file, stores and sync service over the cloud folder.
    struct Program {
        // The members are built in the order of their declaration, which the initialisers rely on:
        // `storage` wraps `defaults`, the stores save through `storage`, and `sync` is given the
        // stores. Since the stores and sync all go through the wrapper, an outside write can be
        // slipped into a save of any of them. The snippet store's id maker answers S1 each time,
        // so a test can look up the snippet it added by that id.
        Program(const std::filesystem::path& folder, std::shared_ptr<platform::ManualMainQueue> queue,
                std::shared_ptr<platform::ManualClock> clock, std::shared_ptr<platform::SystemLog> log)
            : defaults(std::make_shared<platform::FileUserDefaults>(folder / "settings", "Kestrova", log)),
              storage(std::make_shared<WrittenFromOutside>(defaults)),
              settings(SettingsStore::make(storage, queue)),
              snippets(SnippetStore::make(storage, clock, queue, [] { return "S1"; })),
              sync(SettingsSync::make(
                  settings, storage, clock, queue, true, snippets,
                  [=] {
                      // Capturing by value copies the folder's path as well as the shared
                      // pointers, so the store can still be made after the constructor's arguments
                      // are gone. What this machine writes lands in the subfolder "M" of the cloud
                      // folder.
                      return platform::DirectoryCloudStore::make(folder / "cloud", "M", clock, queue, log,
                                                                 SettingsSync::keyRank);
                  },
                  log)) {
            // The callback holds `this`, so a Program must not be copied or moved once built;
            // open() makes it on the heap and hands out a pointer. It is set last because it calls
            // `sync`.
            settings->setOnChange([this](const KestrovaSettings& record) { sync->settingsChanged(record); });
        }

        // The bare file. Tests read it to see what is stored without going through the wrapper.
        std::shared_ptr<platform::FileUserDefaults> defaults;
        // The same file as the stores see it; a test arms its `outside` to have another process
        // write.
        std::shared_ptr<WrittenFromOutside> storage;
        std::shared_ptr<SettingsStore> settings;
        std::shared_ptr<SnippetStore> snippets;
        std::shared_ptr<SettingsSync> sync;
    };

    // Builds the parts but does not call start(). A test that restarts the program with sync
    // already on does so itself, which leaves room to arm an outside write in between.
    std::unique_ptr<Program> open() { return std::make_unique<Program>(folder.path(), queue, clock, log); }

    std::filesystem::path settingsFile() const { return folder.path() / "settings" / "Kestrova.plist"; }

    /// Every file below the cloud folder with what it holds.
    std::map<std::string, std::string> cloudFiles() const {
        // Keys are paths relative to the temporary folder, such as cloud/M/ and a file name, so
        // whole maps can be compared and single parents checked. The iterator throws when the
        // cloud folder does not exist, so something must have created it before this is called.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path() / "cloud")) {
            if (entry.is_regular_file()) {
                files[entry.path().lexically_relative(folder.path()).string()] =
                    platform::FileIO::readWhole(entry.path()).value_or("");
            }
        }
        return files;
    }

    // Counts the log lines that name the settings file by its full path. The removal test uses the
    // count twice: above zero tells that the removal was noticed, and exactly one that it was not
    // reported again.
    std::size_t linesMentioningTheSettingsFile() const {
        const auto lines = log->lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(settingsFile().string()) != std::string::npos;
            }));
    }

    TemporaryFolder folder;
    std::shared_ptr<platform::ManualMainQueue> queue = std::make_shared<platform::ManualMainQueue>();
    // Shared by the program and by the stores that play the other machine, so both sides go by the
    // same time.
    std::shared_ptr<platform::ManualClock> clock =
        std::make_shared<platform::ManualClock>(AbsoluteTime::fromSecondsSince1970(startTime), Uptime{});
    std::shared_ptr<platform::CapturingSystemLog> log = std::make_shared<platform::CapturingSystemLog>();
};

// Removes the file behind a running program. The program must go on with what it holds, send
// nothing because of the loss, and leave a complete file behind when it ends, which the second
// start then proves.
TEST_F(SettingsSyncOverASettingsFileTest, ASettingsFileRemovedWhileItRunsSendsNothingAndComesBackAtTheEnd) {
    auto program = open();
    ASSERT_TRUE(program->sync->setOn(true));
    program->settings->update([](KestrovaSettings& record) { record.keymap = BaseKeymap::superhuman; });
    ASSERT_FALSE(program->snippets->rename(program->snippets->add().id, "Thanks"));
    queue->advance(60);
    // The whole cloud, names and contents. The same map must be found after the removal and again
    // after the restart, so a resent, rewritten or deleted record would show.
    const std::map<std::string, std::string> sent = cloudFiles();
    ASSERT_FALSE(sent.empty());

    std::filesystem::remove(settingsFile());
    // Either the removal is told, or it reached the settings as a change.
    ASSERT_TRUE(eventually([&] {
        // The queue runs work only when told to, so each try drains it before looking; otherwise a
        // notice of the removal would stay queued.
        queue->runPending();
        return linesMentioningTheSettingsFile() > 0 ||
               program->settings->current().keymap != BaseKeymap::superhuman;
    }));
    // Gives a delayed send the time to happen. Without it the comparison of the cloud could hold
    // merely because nothing had run yet.
    queue->advance(60);

    EXPECT_EQ(program->settings->current().keymap, BaseKeymap::superhuman);
    EXPECT_EQ(cloudFiles(), sent);
    EXPECT_EQ(linesMentioningTheSettingsFile(), 1u);
    // The program has to end before the next one opens, as it is at its end that the file is
    // expected back.
    program.reset();

    // The next start finds what the program held: sync on, the setting and the snippet.
    program = open();
    program->sync->start();
    queue->advance(60);
    EXPECT_TRUE(program->sync->isOn());
    EXPECT_EQ(program->settings->current().keymap, BaseKeymap::superhuman);
    ASSERT_EQ(program->snippets->library().snippets.size(), 1u);
    EXPECT_EQ(program->snippets->library().snippets.front().name, "Thanks");
    EXPECT_EQ(cloudFiles(), sent);
}

// The change is stored by a run without a sync service, so nothing has stamped it. It must be
// dated by the file's modification time, 600 seconds after startTime, and not by the clock, which
// stands 3600 seconds after it when the program opens.
TEST_F(SettingsSyncOverASettingsFileTest, AChangeSavedBeforeAKillIsDatedByTheSettingsFilesTime) {
    // One run is opened and ended at once, so the unstamped change lands in settings that the
    // program has used before.
    open().reset();
    // Saved by a run that stopped before its sync service could stamp it.
    SettingsStore::make(
        std::make_shared<platform::FileUserDefaults>(folder.path() / "settings", "Kestrova", log), queue)
        ->update([](KestrovaSettings& record) { record.keymap = BaseKeymap::superhuman; });
    constexpr double savedAt = startTime + 600;
    // The first entry is the access time, the second the modification time. With whole seconds and
    // zero nanoseconds the time fits a double exactly, so the stamp can be compared with
    // EXPECT_EQ.
    const struct timespec times[2] = {{static_cast<time_t>(savedAt), 0}, {static_cast<time_t>(savedAt), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, settingsFile().c_str(), times, 0), 0);
    clock->advance(3600);

    // Opening must be enough: neither start() nor setOn() is called before the ledger is read.
    const auto program = open();

    const SyncLedger ledger =
        SyncLedger::fromPropertyList(program->defaults->value("KestrovaSyncLedger"), [] { return ""; });
    EXPECT_EQ(ledger.stamps.at(SyncedSetting::setting(Setting::keymap)).at, savedAt);
}

// Start takes in Z's keymap and saves it, and another writer stores a send key just before that
// save. Both values must survive, and the send key must then be stamped and sent as this machine's
// own change.
TEST_F(SettingsSyncOverASettingsFileTest, ASettingWrittenFromOutsideWhileTheProgramStartsIsKeptAndTakenUp) {
    // The program made here is a temporary that ends with this check. Sync is left on in the file,
    // and no run is open while the record from Z is put in place.
    ASSERT_TRUE(open()->sync->setOn(true));
    // Another machine's keymap, which the next start takes.
    const std::optional<std::string> record = platform::PlistConversion::xmlFromValue(
        SyncRecord{"superhuman", {startTime + 60, "Z"}}.propertyList());
    ASSERT_TRUE(record);
    // Written straight into the cloud folder under the name the store uses for this key, so it is
    // already waiting when the program starts.
    folder.write("cloud/" + platform::DirectoryCloudStore::fileName("keymap"), *record);
    // Moves the clock 120 seconds on, past the record's stamp at 60, so the record does not come
    // from the future when it is taken.
    clock->advance(120);

    const auto program = open();
    // Armed after opening and before start(), so a save made while the program is being built
    // cannot use it up. Any settings key in a save sets it off, so the test does not depend on
    // which keys the save carries.
    program->storage->outside = WrittenFromOutside::Outside{
        [](const PropertyList::Dictionary& values) {
            const std::vector<std::string>& settings = KestrovaSettings::Key::all();
            return std::any_of(settings.begin(), settings.end(),
                               [&](const std::string& key) { return values.contains(key); });
        },
        [this] {
            // A separate FileUserDefaults on the same file plays the other process: the running
            // program can learn of this value only from the file.
            ASSERT_TRUE(platform::FileUserDefaults(folder.path() / "settings", "Kestrova", log)
                            .setValue("KestrovaSendKey", PropertyList("sendAndArchive")));
        }};
    program->sync->start();

    // An empty `outside` shows that the other writer did come between; without this check the test
    // could pass with no such write at all.
    ASSERT_FALSE(program->storage->outside);
    EXPECT_EQ(program->settings->current().keymap, BaseKeymap::superhuman);
    EXPECT_EQ(
        platform::FileUserDefaults(folder.path() / "settings", "Kestrova", log).value("KestrovaSendKey"),
        PropertyList("sendAndArchive"));
    // Taken up as a change made here, and sent.
    const std::string key = SyncedSetting::setting(Setting::sendKey).cloudKey();
    // Waits for two things at once: the settings in memory hold the send key, and a file directly
    // in cloud/M, where this machine writes, is named for it. A file for the key anywhere else
    // does not count.
    EXPECT_TRUE(eventually([&] {
        queue->runPending();
        const auto files = cloudFiles();
        return program->settings->current().sendKey == SendKey::sendAndArchive &&
               std::any_of(files.begin(), files.end(), [&](const auto& file) {
                   const std::filesystem::path path = file.first;
                   return path.parent_path() == std::filesystem::path("cloud") / "M" &&
                          platform::DirectoryCloudStore::keyOfWriteName(path.filename().string()) == key;
               });
    }));
    const SyncLedger ledger =
        SyncLedger::fromPropertyList(program->defaults->value("KestrovaSyncLedger"), [] { return ""; });
    const auto stamp = ledger.stamps.find(SyncedSetting::setting(Setting::sendKey));
    ASSERT_NE(stamp, ledger.stamps.end());
    // The stamp has to name this machine. The value came from outside the program, but it was
    // changed here, and not by Z.
    EXPECT_EQ(stamp->second.by, ledger.macID);
}

// Another machine's whole settings file replaces this one while the program runs. Its keymap is to
// be taken up, but the id and the binding must go back to this machine's, both while the program
// runs and at the next start.
TEST_F(SettingsSyncOverASettingsFileTest,
       AnotherMachinesSettingsFileCopiedInPlaceWhileItRunsLeavesItsIdBound) {
    const sim::FakeMachineUser thisMachine("0123456789abcdef0123456789abcdef", 1000);
    const sim::FakeMachineUser otherMachine("fedcba9876543210fedcba9876543210", 1000);
    // Binds the settings in a folder to a machine and answers the id they hold afterwards. The
    // first calls give each folder its id; the last one repeats the binding for this machine, and
    // would meet the other machine's binding if the copied one had stayed in the file.
    const auto bound = [&](const std::filesystem::path& settingsFolder, const sim::FakeMachineUser& machine) {
        platform::FileUserDefaults defaults(settingsFolder, "Kestrova", log);
        MacIdentity::bindToMachine(defaults, machine, *log, std::nullopt);
        return MacIdentity::macID(defaults);
    };
    const std::string id = bound(folder.path() / "settings", thisMachine);
    const std::string otherID = bound(folder.path() / "other", otherMachine);
    // With equal ids, keeping this machine's id could not be told from taking the copied one.
    ASSERT_NE(id, otherID);
    ASSERT_TRUE(platform::FileUserDefaults(folder.path() / "other", "Kestrova", log)
                    .setValue("KestrovaKeymap", PropertyList("superhuman")));
    auto program = open();
    ASSERT_TRUE(program->sync->setOn(true));
    // Kept to compare later, so that the binding itself is checked and not only the id that goes
    // with it.
    const std::optional<PropertyList> binding =
        program->defaults->value(std::string(MacIdentity::machineKey));
    ASSERT_TRUE(binding);

    // The copy is made beside the settings folder and then renamed over the file. The rename
    // replaces the file in one step, so the program cannot read a half-copied one.
    std::filesystem::copy_file(folder.path() / "other" / "Kestrova.plist", folder.path() / "copied.plist");
    std::filesystem::rename(folder.path() / "copied.plist", settingsFile());
    EXPECT_TRUE(eventually([&] {
        queue->runPending();
        // Not the default keymap, so that the copy has been read before the id is looked at.
        return program->settings->current().keymap == BaseKeymap::superhuman &&
               MacIdentity::macID(*program->defaults) == id &&
               program->defaults->value(std::string(MacIdentity::machineKey)) == binding;
    }));
    // Ended first, so that the last check goes by what the program left on disk.
    program.reset();

    // The next start finds this machine's id, bound to it.
    EXPECT_EQ(bound(folder.path() / "settings", thisMachine), id);
}

// Takes three kinds of entry through both write points. Each time an entry from Z arrives, and an
// outside edit of something of this machine's own crosses the save that stores it; both must end
// up in the file, and the edit must reach the cloud. Shortcuts and snippets are the harder kinds:
// the two entries share one list under one key, so saving a list read before the outside write
// would lose the edit.
TEST_F(SettingsSyncOverASettingsFileTest, AnOutsideEditOfAnEntryHereIsKeptWhileAnotherMachinesEntryArrives) {
    using Stored = platform::UserDefaults::Stored;
    using Edit = platform::UserDefaults::Edit;
    const std::string shortcuts(KestrovaSettings::Key::quickFiles);
    const std::string library(SnippetStore::Key::library);
    // Both helpers decode from a reader of keys and not from a file object, so they serve inside
    // an edit as well as on a freshly opened file.
    const auto shortcutsOf = [](const Stored& stored) { return KestrovaSettings::fromPreferences(stored); };
    const auto snippetsOf = [&library](const Stored& stored) {
        const std::optional<PropertyList> value = stored(library);
        // No value under the key counts as an empty library, not as a failure.
        return value ? SnippetLibrary::fromPropertyList(*value) : SnippetLibrary{};
    };
    QuickFile theirShortcut = shortcut("Q-Z", "Travel", "9", startTime);
    theirShortcut.stamp = {startTime + 5, "Z"};
    const Snippet theirSnippet{"S-Z", "Regards", "", "Kind regards", startTime, {startTime + 5, "Z"}};
    // Holds all that differs between the kinds, so the loop below runs the same steps for each
    // row.
    struct Kind {
        const char* name;
        /// The key of the settings file that carries the entry arriving.
        std::string key;
        /// Makes this machine's own entry through the program's stores.
        std::function<void(Program&)> own;
        /// The other writer's change of it.
        std::function<Edit(const Stored&, const std::string& macID)> editOwn;
        /// The other machine's entry, as its record in the store.
        std::string cloudKey;
        PropertyList record;
        /// Whether the file holds the other machine's entry, and the outside edit.
        std::function<bool(const Stored&)> arrived;
        std::function<bool(const Stored&)> edited;
        /// This machine's record of its own entry, and whether it carries the outside edit.
        std::string ownCloudKey;
        std::function<bool(const PropertyList&)> sent;
    };
    const std::vector<Kind> kinds{
        {"a filing shortcut", shortcuts,
         [](Program& program) {
             QuickFile own = shortcut("Q-B", "Receipts", "1", startTime);
             own.stamp = {startTime, MacIdentity::macID(*program.defaults)};
             ASSERT_TRUE(program.settings->update(
                 [&own](KestrovaSettings& settings) { settings.putQuickFile(own); }));
         },
         [&](const Stored& stored, const std::string& macID) {
             KestrovaSettings settings = shortcutsOf(stored);
             // Dereferenced without a check: `own` has put Q-B into the settings before the
             // outside write is armed.
             QuickFile edited = *settings.quickFileState().quickFile("Q-B");
             edited.mailbox = {"Invoices"};
             // The entry was first stamped at startTime, so ten seconds more makes this the newer
             // version of it, still by this machine.
             edited.stamp = {startTime + 10, macID};
             settings.putQuickFile(edited);
             // Only the list's own key is given back, so the other writer leaves the rest of the
             // file as it is.
             return Edit{{{shortcuts, settings.preferenceValues().at(shortcuts)}}, {}};
         },
         QuickFileEntry{theirShortcut}.cloudKey(), QuickFileEntry{theirShortcut}.propertyList(),
         [&](const Stored& stored) {
             return shortcutsOf(stored).quickFileState().quickFile("Q-Z").has_value();
         },
         [&](const Stored& stored) {
             const std::optional<QuickFile> own = shortcutsOf(stored).quickFileState().quickFile("Q-B");
             return own && own->mailbox == std::vector<std::string>{"Invoices"};
         },
         QuickFileEntry::cloudKey("Q-B"),
         [](const PropertyList& record) {
             const std::optional<QuickFileEntry> entry = QuickFileEntry::fromPropertyList(record);
             return entry && entry->record() &&
                    entry->record()->mailbox == std::vector<std::string>{"Invoices"};
         }},
        {"a snippet", library,
         [](Program& program) {
             // The new snippet gets the id S1 from the program's id maker; the outside edit and
             // the checks find it by that id.
             ASSERT_FALSE(program.snippets->rename(program.snippets->add().id, "Thanks"));
         },
         [&](const Stored& stored, const std::string& macID) {
             SnippetLibrary snippets = snippetsOf(stored);
             Snippet edited = *snippets.find("S1");
             edited.body = "Thanks a lot";
             edited.stamp = {startTime + 10, macID};
             snippets.put(edited);
             return Edit{{{library, snippets.propertyList()}}, {}};
         },
         SnippetEntry{theirSnippet}.cloudKey(), SnippetEntry{theirSnippet}.propertyList(),
         [&](const Stored& stored) { return snippetsOf(stored).find("S-Z") != nullptr; },
         [&](const Stored& stored) {
             const SnippetLibrary snippets = snippetsOf(stored);
             const Snippet* own = snippets.find("S1");
             return own && own->body == "Thanks a lot";
         },
         SnippetEntry::cloudKey("S1"),
         [](const PropertyList& record) {
             const std::optional<SnippetEntry> entry = SnippetEntry::fromPropertyList(record);
             return entry && entry->record() && entry->record()->body == "Thanks a lot";
         }},
        {"a setting", "KestrovaSendKey", [](Program&) {},
         [](const Stored&, const std::string&) {
             // Here the edit concerns a different key from the one that arrives, so a save that
             // wrote back all settings as read earlier would undo it. The stored value carries no
             // stamp, unlike an entry of the two lists, so the program has to notice the change
             // and stamp it before it can be sent.
             return Edit{{{"KestrovaKeymap", PropertyList("superhuman")}}, {}};
         },
         SyncedSetting::setting(Setting::sendKey).cloudKey(),
         SyncRecord{"sendAndArchive", {startTime + 5, "Z"}}.propertyList(),
         [](const Stored& stored) { return stored("KestrovaSendKey") == PropertyList("sendAndArchive"); },
         [](const Stored& stored) { return stored("KestrovaKeymap") == PropertyList("superhuman"); },
         SyncedSetting::setting(Setting::keymap).cloudKey(),
         [](const PropertyList& record) {
             const std::optional<SyncRecord> setting = SyncRecord::fromPropertyList(record);
             return setting && setting->value == PropertyList("superhuman");
         }},
    };
    const std::vector<std::pair<const char*, WrittenFromOutside::Point>> points{
        {"before the save reads", WrittenFromOutside::Point::beforeTheSaveReads},
        {"while the save changes", WrittenFromOutside::Point::whileTheSaveChanges},
    };
    for (const Kind& kind : kinds) {
        for (const auto& [pointName, point] : points) {
            const std::string name = std::string(kind.name) + ", " + pointName;
            // Each pass starts without settings or cloud records, so nothing from the pass before
            // can pass for an arrival. remove_all accepts a folder that does not exist.
            std::filesystem::remove_all(folder.path() / "settings");
            std::filesystem::remove_all(folder.path() / "cloud");
            auto program = open();
            ASSERT_TRUE(program->sync->setOn(true)) << name;
            kind.own(*program);
            // The own entry of a list is saved under the same key as the arriving one. Its work is
            // run before `outside` is armed, since a late save of it could set the write off too
            // early.
            queue->advance(1);
            const std::string macID = MacIdentity::macID(*program->defaults);
            program->storage->outside = WrittenFromOutside::Outside{
                carrying(kind.key),
                [&] {
                    EXPECT_TRUE(platform::FileUserDefaults(folder.path() / "settings", "Kestrova", log)
                                    .edit([&](const Stored& stored) { return kind.editOwn(stored, macID); }))
                        << name;
                },
                point};

            // A second store on the same folder, under the name Z, plays the other machine. Its
            // record is set only after the outside write is armed, so the save that takes the
            // record in can set it off.
            const auto other = platform::DirectoryCloudStore::make(folder.path() / "cloud", "Z", clock, queue,
                                                                   log, SettingsSync::keyRank);
            ASSERT_TRUE(other->set(kind.record, kind.cloudKey)) << name;
            // Opens the file anew for each look, so the answer is what lies on disk and not what
            // the program holds in memory.
            const auto inFile = [&](const std::function<bool(const Stored&)>& holds) {
                const platform::FileUserDefaults reader(folder.path() / "settings", "Kestrova", log);
                return holds([&reader](const std::string& key) { return reader.value(key); });
            };
            EXPECT_TRUE(eventually([&] {
                queue->runPending();
                return inFile(kind.arrived);
            })) << name;
            EXPECT_FALSE(program->storage->outside) << name << ": the other writer wrote";
            EXPECT_TRUE(inFile(kind.edited)) << name << ": the edit made outside is kept";
            EXPECT_TRUE(eventually([&] {
                queue->runPending();
                // The other store has to look at the folder again on each try. `sent` then checks
                // the content, because an earlier version of the entry may already lie under this
                // key.
                other->synchronize();
                const std::optional<PropertyList> record = other->object(kind.ownCloudKey);
                return record && kind.sent(*record);
            })) << name
                << ": the edit made outside reaches the other machines";
        }
    }
}

// Another writer drops an entry from its list and records no removal. The program has to work the
// removal out by itself: the cloud must end up with a deletion newer than the entry, and the
// settings file with a marker for it.
TEST_F(SettingsSyncOverASettingsFileTest, AnEntryRemovedFromTheFileFromOutsideIsRemovedEverywhere) {
    struct Kind {
        const char* name;
        std::string cloudKey;
        /// Makes this machine's own entry through the program's stores, answering its stamp.
        std::function<SyncStamp(Program&)> own;
        /// The settings file's key of the list, and the list without the entry.
        std::string list;
        PropertyList without;
        /// The entry as the cloud holds it: live, or its marker.
        std::function<std::optional<SyncStamp>(const PropertyList& record, bool removed)> stamp;
        /// Whether the settings file keeps a marker for it.
        std::function<bool(const platform::UserDefaults&)> marked;
    };
    // One body for both kinds of entry. It answers the stamp only when the record is in the state
    // asked for: with `removed` true a live record gives nothing and a deletion gives its stamp,
    // and with false the other way round.
    const auto stampOf = []<typename Entry>(const PropertyList& record, bool removed) {
        const std::optional<Entry> entry = Entry::fromPropertyList(record);
        return entry && (entry->asDeleted() != nullptr) == removed ? std::optional(entry->stamp())
                                                                   : std::nullopt;
    };
    const std::vector<Kind> kinds{
        {"a filing shortcut", QuickFileEntry::cloudKey("Q-B"),
         [](Program& program) {
             QuickFile own = shortcut("Q-B", "Receipts", "1", startTime);
             own.stamp = {startTime, MacIdentity::macID(*program.defaults)};
             // EXPECT and not ASSERT, which returns without a value and so cannot be used in a
             // function that answers a stamp.
             EXPECT_TRUE(program.settings->update(
                 [&own](KestrovaSettings& settings) { settings.putQuickFile(own); }));
             return own.stamp;
         },
         std::string(KestrovaSettings::Key::quickFiles), PropertyList::Array{},
         [&](const PropertyList& record, bool removed) {
             // Entry appears in none of the parameters, so it cannot be deduced and has to be
             // named in a call of operator() itself.
             return stampOf.template operator()<QuickFileEntry>(record, removed);
         },
         [](const platform::UserDefaults& stored) {
             return KestrovaSettings::fromPreferences(
                        [&](const std::string& key) { return stored.value(key); })
                 .quickFileDeletions.contains("Q-B");
         }},
        {"a snippet", SnippetEntry::cloudKey("S1"),
         [](Program& program) {
             const Snippet added = program.snippets->add();
             return added.stamp;
         },
         std::string(SnippetStore::Key::library), PropertyList::Array{},
         [&](const PropertyList& record, bool removed) {
             return stampOf.template operator()<SnippetEntry>(record, removed);
         },
         [](const platform::UserDefaults& stored) {
             // Snippet markers lie under a key of their own, apart from the library, so emptying
             // the list does not touch them.
             const std::optional<PropertyList> markers =
                 stored.value(std::string(SnippetStore::Key::deletions));
             return markers && markers->find("S1");
         }},
    };
    for (const Kind& kind : kinds) {
        std::filesystem::remove_all(folder.path() / "settings");
        std::filesystem::remove_all(folder.path() / "cloud");
        const auto program = open();
        ASSERT_TRUE(program->sync->setOn(true)) << kind.name;
        const SyncStamp own = kind.own(*program);
        const auto other = platform::DirectoryCloudStore::make(folder.path() / "cloud", "Z", clock, queue,
                                                               log, SettingsSync::keyRank);
        // Looks at the cloud as Z sees it. It answers nothing both when there is no record and
        // when the record is in the other state, so a caller simply tries again.
        const auto inCloud = [&](bool removed) {
            other->synchronize();
            const std::optional<PropertyList> record = other->object(kind.cloudKey);
            return record ? kind.stamp(*record, removed) : std::nullopt;
        };
        // The live entry has to be in the cloud before it is dropped, so that the later wait sees
        // a live record turn into a deletion.
        ASSERT_TRUE(eventually([&] {
            queue->runPending();
            return inCloud(false).has_value();
        })) << kind.name;
        // Time moves on before the entry is dropped, so a removal dated from now on can be
        // strictly later than the entry, as the check below demands.
        clock->advance(10);

        // Another writer drops it from the list and leaves no marker.
        ASSERT_TRUE(platform::FileUserDefaults(folder.path() / "settings", "Kestrova", log)
                        .setValue(kind.list, kind.without))
            << kind.name;

        EXPECT_TRUE(eventually([&] {
            queue->runPending();
            const std::optional<SyncStamp> removal = inCloud(true);
            // An equal stamp is not enough: the deletion must be the newer of the two to prevail
            // over the live entry.
            return removal && removal->at > own.at;
        })) << kind.name;
        // Read from a newly opened file, since a later run has only what is on disk to tell it of
        // the removal.
        EXPECT_TRUE(kind.marked(platform::FileUserDefaults(folder.path() / "settings", "Kestrova", log)))
            << kind.name;
    }
}

} // namespace
} // namespace kestrova
