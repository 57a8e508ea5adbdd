/*
 * Checks how the strings of Mail's menus are found on disk and how the language a running Mail
 * shows is told from its live titles. Tables written below a temporary root are read back by
 * loadTables, and calibrate then compares titles fetched through an ItemFinder with them, starting
 * with the archive item. On top of this sits MailAdapterState, which calls the load and calibrate
 * functions of a Loading and keeps their results for one process until forget is called or another
 * process takes its place. A result worked out across a forget is handed to the caller but not
 * kept.
 */
#include "engine/mail/MailLocalization.hpp"

#include "engine/mail/MailAdapterState.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "sim/mail/MailBundle.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "support/engine/MailMenuReading.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The broken-table test writes its files to paths derived from this constant and load reads with
// the same one, so both sides agree on where MainMenu lies.
const fs::path mailBundle(MailLocalization::mailBundlePath);

/// The simulated Mail's tables written below a temporary root, read back as the loader reads.
struct WrittenTables : ::testing::Test {
    // Must stay declared above files, whose initializer calls root.path(); members are constructed
    // in the order they are declared.
    TemporaryFolder root;
    platform::RootedFileSource files{root.path()};

    // Reads from disk on each call, so a test writes its files first and then calls this.
    MailStringTables load() const { return MailLocalization::loadTables(files, mailBundle); }
};

// Only MainMenu follows the bundle path passed in; the other tables resolve to fixed framework
// folders below /System/Library. EmailCore and Email share the file name Localizable.loctable and
// differ by folder, while Email and EmailBocceBall share a folder and differ by file name.
TEST(MailLocalization, LocatesBundleAndFrameworkTables) {
    const struct {
        std::string table;
        std::string path;
    } cases[] = {
        {"MainMenu", "/Apps/Mail.app/Contents/Resources/MainMenu.loctable"},
        {"MailFramework",
         "/System/Library/PrivateFrameworks/Mail.framework/Versions/A/Resources/MailFramework.loctable"},
        {"EmailCore",
         "/System/Library/PrivateFrameworks/EmailCore.framework/Versions/A/Resources/Localizable.loctable"},
        {"Email",
         "/System/Library/PrivateFrameworks/Email.framework/Versions/A/Resources/Localizable.loctable"},
        {"EmailBocceBall", "/System/Library/PrivateFrameworks/Email.framework/Versions/A/Resources/"
                           "Localizable-BocceBall.loctable"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(MailLocalization::url(example.table, "/Apps/Mail.app"), fs::path(example.path))
            << example.table;
    }
}

// The two names passed to writeTables do not limit what is written: the expectation is built from
// every table of the catalog.
TEST_F(WrittenTables, LoadsBinaryAndXmlTablesWithTheWantedKeysOnly) {
    ASSERT_EQ(
        sim::MailBundle::writeTables(root.path(), sim::MailStringCatalog::tables(), {"MainMenu", "Email"}),
        std::nullopt);
    const MailStringTables loaded = load();
    EXPECT_EQ(loaded.source, "bundle");
    // The loader leaves the system version unset; a recording made by MailMenuRecorder carries it.
    EXPECT_EQ(loaded.macOS, std::nullopt);
    // The expected result is the catalog filtered by the wanted keys. The nested operator[] runs
    // only once a key has matched, so a language or table without a wanted key gets no empty
    // entry, which would break the comparison.
    std::map<std::string, MailStringTables::Table> wanted;
    for (const auto& [name, table] : sim::MailStringCatalog::tables().tables) {
        for (const auto& [language, texts] : table) {
            for (const auto& [key, text] : texts) {
                if (MailStringKey::all().at(name).contains(key)) {
                    wanted[name][language][key] = text;
                }
            }
        }
    }
    EXPECT_EQ(loaded.tables, wanted);
}

// One file mixes good and bad languages, two files are unusable and the remaining tables are never
// written. Of all this a single text survives, which shows that one bad part costs neither the
// rest of its file nor the whole load.
TEST_F(WrittenTables, LeavesOutMissingAndBrokenTablesAndWhatIsNoText) {
    const auto& wanted = MailStringKey::all().at("MainMenu");
    // Any wanted key serves here, as long as the set is not empty.
    const std::string key = *wanted.begin();
    // Only "de" has a text under the wanted key. "fr" has a dictionary there, "it" has just an
    // unwanted key and "version" is a number where a language's dictionary would be, so all three
    // vanish from the result.
    const PropertyList::Dictionary mainMenu{
        {"de", PropertyList::Dictionary{{key, "Text"}, {"unwanted", "x"}}},
        {"fr", PropertyList::Dictionary{{key, PropertyList::Dictionary{{"one", "x"}}}}},
        {"it", PropertyList::Dictionary{{"unwanted", "x"}}},
        {"version", 3},
    };
    // relative_path drops the leading slash, so the path can be joined below the temporary root;
    // with std::filesystem, appending an absolute path discards what stands before it.
    root.write(MailLocalization::url("MainMenu", mailBundle).relative_path(),
               *platform::PlistConversion::xmlFromDictionary(mainMenu));
    // Starts like a binary property list, but no valid content follows.
    root.write(MailLocalization::url("Email", mailBundle).relative_path(), "bplist00 broken");
    // Well-formed XML whose top level is an array instead of a dictionary, so it parses and still
    // yields no table.
    root.write(MailLocalization::url("EmailCore", mailBundle).relative_path(),
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");

    const MailStringTables loaded = load();
    EXPECT_EQ(loaded.tables, (std::map<std::string, MailStringTables::Table>{
                                 {"MainMenu", {{"de", {{key, "Text"}}}}},
                             }));
}

// Mail's own list goes in front of the system's languages: {"de", "fr"} before {"en-US"} gives
// {"de", "fr", "en-US"}. The list counts as a whole or not at all, so {"de", 3} gives {"en-US"}
// and not {"de", "en-US"}.
TEST(MailLocalization, PrefersMailsOwnLanguagesWhenTheyAreAListOfTexts) {
    const struct {
        const char* what;
        std::optional<PropertyList> mails;
        std::vector<std::string> expected;
    } cases[] = {
        {"Mail's list first", PropertyList(PropertyList::Array{"de", "fr"}), {"de", "fr", "en-US"}},
        {"absent", std::nullopt, {"en-US"}},
        {"not a list", PropertyList("de"), {"en-US"}},
        {"empty list", PropertyList(PropertyList::Array{}), {"en-US"}},
        {"a list holding a number", PropertyList(PropertyList::Array{"de", 3}), {"en-US"}},
    };
    for (const auto& example : cases) {
        // A fresh set of facts for each case keeps a preference set by an earlier one from leaking
        // into "absent".
        sim::FakeSystemFacts system;
        if (example.mails) {
            system.preferences[{"com.apple.mail", "AppleLanguages"}] = *example.mails;
        }
        EXPECT_EQ(MailLocalization::preferredLanguages(system), example.expected) << example.what;
    }
}

/// A simulated Mail with its tables on disk, calibrated through its live menu titles.
struct SimulatedCalibration : WrittenTables {
    // The fake is built from the scheduler, so the scheduler has to come first.
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};

    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test calibrates
    // against missing tables.
    void SetUp() override {
        ASSERT_EQ(sim::MailBundle::writeTables(root.path(), sim::MailStringCatalog::tables()), std::nullopt);
    }

    /// Searches items as the menu search does, counting the searches.
    MailLocalization::ItemFinder finder(std::int32_t pid, std::vector<std::string>& searched) {
        // Holds searched by reference, so the caller's vector has to outlive the returned finder.
        return [this, pid,
                &searched](const MailMenuItemSpec& spec) -> std::optional<MailLocalization::FoundItem> {
            // Noted before the lookup, so a search that finds nothing is counted as well.
            searched.push_back(spec.identifier);
            testing::MailMenuReading menus(fake, pid);
            const auto item = menus.find(spec.identifier);
            if (!item) {
                return std::nullopt;
            }
            return MailLocalization::FoundItem{menus.text(*item, "AXTitle")};
        };
    }

    // Pairs the disk read with a calibration through finder, in the form MailAdapterState expects.
    // Both functions refer to this fixture and the second also to searched, so neither may be
    // called after those are gone.
    MailAdapterState::Loading loading(std::vector<std::string>& searched) {
        return {[this] { return load(); },
                [this, &searched](std::int32_t pid, const MailStringTables& tables) {
                    // The process comes from the state's own call and is not fixed when the
                    // Loading is made.
                    return MailLocalization::calibrate(finder(pid, searched), tables, {"en"});
                }};
    }
};

// The archive title alone settles de, fr and en. It does not settle es and es_419, so calibration
// has to look up at least one further item to tell these two apart.
TEST_F(SimulatedCalibration, TellsMailsLanguageFromItsLiveTitles) {
    const std::string archive = "Mail.menuBar.messageMenu.archive";
    const struct {
        std::string language;
        std::size_t searches;
    } cases[] = {{"de", 1}, {"fr", 1}, {"en", 1}, {"es", 2}, {"es_419", 2}};
    for (const auto& example : cases) {
        SCOPED_TRACE(example.language);
        sim::SimulatedMail mail(fake, sim::MailScenario::defaultMail().language(example.language));
        std::vector<std::string> searched;
        const auto calibration = MailLocalization::calibrate(finder(mail.pid(), searched), load(), {"en"});
        ASSERT_TRUE(calibration.strings());
        EXPECT_EQ(calibration.strings()->language, example.language);
        // A lower bound only; the check on size() > 1 below pins de, fr and en to exactly one
        // search.
        EXPECT_GE(searched.size(), example.searches);
        EXPECT_EQ(searched.front(), archive);
        EXPECT_EQ(searched.size() > 1, example.language.starts_with("es"))
            << "tie-break items only when needed";
    }
}

// Without the archive item there is no fallback to the preferred language "en" that is passed in;
// the answer is unknown, with its reason.
TEST_F(SimulatedCalibration, AMissingArchiveItemLeavesTheLanguageUnknown) {
    sim::SimulatedMail mail(
        fake, sim::MailScenario::defaultMail().withoutIdentifier("Mail.menuBar.messageMenu.archive"));
    std::vector<std::string> searched;
    EXPECT_EQ(MailLocalization::calibrate(finder(mail.pid(), searched), load(), {"en"}),
              MailLanguageCalibration::unknown("Archive item not found"));
}

TEST_F(SimulatedCalibration, CachesTheStringsOfOneMailProcess) {
    sim::SimulatedMail mail(fake, sim::MailScenario::defaultMail().language("de"));
    MailAdapterState state;
    std::vector<std::string> searched;
    const auto first = state.strings(mail.pid(), loading(searched));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->language, "de");

    // Clearing the log after the first calibration means that any call found later was made by the
    // second request.
    fake.clearCallLog();
    searched.clear();
    EXPECT_EQ(state.strings(mail.pid(), loading(searched)), first);
    EXPECT_EQ(state.cachedStrings(mail.pid()), first);
    EXPECT_TRUE(fake.callLog().empty()) << "answered from the cache";
    // The cache is tied to the process it was filled for, so a neighbouring pid gets nothing.
    EXPECT_EQ(state.cachedStrings(mail.pid() + 1), std::nullopt);
}

// The state has room for one process: asking for 402 replaces what was kept for 401.
TEST_F(SimulatedCalibration, CalibratesAnotherMailProcessAfresh) {
    sim::SimulatedMail german(fake, sim::MailScenario::defaultMail().pid(401).language("de"));
    sim::SimulatedMail french(fake, sim::MailScenario::defaultMail().pid(402).language("fr"));
    MailAdapterState state;
    std::vector<std::string> searched;
    ASSERT_TRUE(state.strings(german.pid(), loading(searched)));
    EXPECT_EQ(state.strings(french.pid(), loading(searched))->language, "fr");
    EXPECT_EQ(state.cachedStrings(french.pid())->language, "fr");
    EXPECT_EQ(state.cachedStrings(german.pid()), std::nullopt);
}

TEST_F(SimulatedCalibration, TheRunningMailIsCalibratedThroughItsMenuBarOnce) {
    sim::SimulatedMail mail(fake, sim::MailScenario::defaultMail().language("de"));
    const sim::FakeSystemFacts system;
    MailAdapterState state;
    // Uses the Loading that MailLocalization builds itself instead of the fixture's counting one.
    // Its files still come from the temporary root, so the tables of the machine running the test
    // play no part.
    const auto loading = MailLocalization::loading(fake, scheduler, files, system);
    ASSERT_TRUE(state.strings(mail.pid(), loading));
    EXPECT_EQ(state.strings(mail.pid(), loading)->language, "de");
    // From here an empty log proves that the third request reached neither the menu bar nor the
    // title search.
    fake.clearCallLog();
    EXPECT_EQ(state.strings(mail.pid(), loading)->language, "de");
    EXPECT_TRUE(fake.callLog().empty());
}

// Walks one state through failed, interrupted and successful calibrations, then through recordings
// handed in by adopt. The steps build on each other, so the counts below hold only in this order.
TEST(MailAdapterState, StoresOnlyWhatWasWorkedOutInTheSameEpoch) {
    const MailStringTables tables{
        "bundle", std::nullopt, std::nullopt, {{"MainMenu", {{"de", {{"k", "v"}}}}}}};
    const MailStrings german{"de", {{MailString::archive, "Archivieren"}}, {}};
    MailAdapterState state;
    int loads = 0;
    int calibrations = 0;
    MailLanguageCalibration answer = MailLanguageCalibration::unknown("Archive item not found");
    // Runs in the middle of a calibration, which lets the test place a forget exactly between the
    // start and the storing of a result.
    std::function<void()> duringCalibration = [] {};
    // Captures by reference, so assigning answer or duringCalibration later changes what the same
    // Loading does.
    const MailAdapterState::Loading loading{[&] {
                                                ++loads;
                                                return tables;
                                            },
                                            [&](std::int32_t, const MailStringTables& given) {
                                                EXPECT_EQ(given, tables);
                                                ++calibrations;
                                                duringCalibration();
                                                return answer;
                                            }};

    // Both calls fail to calibrate. The first loads the tables and the second reuses them but
    // calibrates again, giving loads 1 and calibrations 2.
    EXPECT_EQ(state.strings(7, loading), std::nullopt);
    EXPECT_EQ(state.strings(7, loading), std::nullopt);
    EXPECT_EQ(loads, 1) << "tables kept after a failed calibration";
    EXPECT_EQ(calibrations, 2) << "a failed calibration is not remembered";

    answer = MailLanguageCalibration::known(german);
    // Calls back into the state while strings is still running. The forget also drops the loaded
    // tables, so the next request raises loads from 1 to 2.
    duringCalibration = [&] { state.forget(); };
    EXPECT_EQ(state.strings(7, loading), german) << "the caller keeps its answer";
    EXPECT_EQ(state.cachedStrings(7), std::nullopt) << "but a forget in between drops it";
    duringCalibration = [] {};
    EXPECT_EQ(state.strings(7, loading), german);
    EXPECT_EQ(loads, 2) << "tables read again after the forget";
    EXPECT_EQ(state.cachedStrings(7), german);

    // Taken before the forget, which moves the epoch on, so a recording carrying this value counts
    // as outdated.
    const std::uint64_t before = state.epoch();
    state.forget();
    const auto recording = [&](MailLanguageCalibration calibration) {
        return MailMenuRecorder::Recording{{}, tables, std::move(calibration)};
    };
    state.adopt(recording(MailLanguageCalibration::known(german)), 7, before);
    EXPECT_EQ(state.cachedStrings(7), std::nullopt) << "a recording begun before a forget is dropped";
    // The current epoch is accepted, and the strings are stored for process 8 without any
    // calibration call.
    state.adopt(recording(MailLanguageCalibration::known(german)), 8, state.epoch());
    EXPECT_EQ(state.cachedStrings(8), german);
    // An unknown calibration of the current epoch clears what was kept for process 8; the older
    // strings are not left standing.
    state.adopt(recording(MailLanguageCalibration::unknown("x")), 8, state.epoch());
    EXPECT_EQ(state.cachedStrings(8), std::nullopt);
}

} // namespace
} // namespace kestrova
