/*
 * Checks how a ledger that holds a stamp per setting, a time plus a Mac id, decides which Mac's
 * value wins. The tests pass settings, iCloud records and the clock reading in as plain arguments,
 * then check the returned decision and often the stamps left behind, because those decide the next
 * call's answer. Local changes make new stamps, arriving records are weighed against the held
 * ones, and writing and reading back the property list acts as a restart. Later tests cover whole
 * sets of settings being compared, sent or taken.
 */
#include "core/sync/SyncLedger.hpp"

#include "core/stamps/SyncClock.hpp"
#include "support/core/support/PropertyListPrinting.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;
using LedgerIncoming = SyncLedger::Incoming;
using TurnOn = SyncLedger::TurnOn;

const SyncedSetting keymapSetting = SyncedSetting::setting(Setting::keymap);
const SyncedSetting replyKey = SyncedSetting::setting(Setting::replyKey);
const SyncedSetting inboxZero = SyncedSetting::setting(Setting::inboxZeroMode);

// The fixed id shows who made a stamp: one newly made by this ledger carries HERE. The two
// trailing members start empty, so a test that needs recorded values or taken entries has to
// create them through the ledger's own calls.
SyncLedger ledger(SyncLedger::Stamps stamps = {}) {
    return SyncLedger{"HERE", std::move(stamps), {}, {}};
}

KestrovaSettings withKeymap(BaseKeymap chosen) {
    KestrovaSettings settings;
    settings.keymap = chosen;
    return settings;
}

TEST(SyncLedger, ReadsItsLocalFormDroppingWhatItCannotRead) {
    // NaN compares false with every number, itself included, so a stamp holding it could not be
    // ordered against another and has to be dropped.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<PropertyList> stored;
        std::string macID;
        SyncLedger::Stamps stamps;
    };
    const Dictionary keymapAt5{{"at", 5}, {"by", "M"}};
    // In the mixed case just keymap survives: snippet.A names no synced setting, replyKey lacks
    // its Mac id, sendKey lacks both fields, and the rest have an unusable time or are no
    // dictionary. The whole number 5 reads as 5.0, but a boolean is no time.
    const std::vector<Case> cases{
        {"nothing stored", std::nullopt, "NEW", {}},
        {"not a dictionary", PropertyList(Array{"MAC"}), "NEW", {}},
        {"one good entry among bad ones",
         Dictionary{{"mac", "MAC"},
                    {"stamps", Dictionary{{"keymap", keymapAt5},
                                          {"snippet.A", keymapAt5},
                                          {"replyKey", Dictionary{{"at", 6.0}}},
                                          {"sendKey", Dictionary{}},
                                          {"afterArchive", Dictionary{{"at", true}, {"by", "M"}}},
                                          {"prefixHUD", Dictionary{{"at", nan}, {"by", "M"}}},
                                          {"inboxZeroMode", "at 5 by M"}}}},
         "MAC",
         {{keymapSetting, {5.0, "M"}}}},
        {"no Mac id keeps the stamps",
         Dictionary{{"stamps", Dictionary{{"keymap", keymapAt5}}}},
         "NEW",
         {{keymapSetting, {5.0, "M"}}}},
        {"a Mac id that is no string",
         Dictionary{{"mac", 42}, {"stamps", Dictionary{{"keymap", keymapAt5}}}},
         "NEW",
         {{keymapSetting, {5.0, "M"}}}},
        {"stamps that are no dictionary",
         Dictionary{{"mac", "MAC"}, {"stamps", Array{keymapAt5}}},
         "MAC",
         {}},
        {"overrides stamps",
         Dictionary{{"mac", "MAC"}, {"stamps", Dictionary{{"keyOverrides.none", keymapAt5}}}},
         "MAC",
         {{SyncedSetting::keyOverrides(BaseKeymap::none), {5.0, "M"}}}},
    };
    for (const Case& test : cases) {
        // Counts the calls to the id maker. A new id on each read would make this Mac look like
        // another one, so the maker may run just when no id could be read, and then once.
        int made = 0;
        const SyncLedger read = SyncLedger::fromPropertyList(test.stored, [&] {
            ++made;
            return std::string("NEW");
        });
        EXPECT_EQ(read.macID, test.macID) << test.name;
        EXPECT_EQ(read.stamps, test.stamps) << test.name;
        EXPECT_EQ(made, test.macID == "NEW" ? 1 : 0) << test.name;
    }
}

TEST(SyncLedger, WritesItsLocalForm) {
    const SyncLedger written =
        ledger({{keymapSetting, {5.5, "M"}}, {SyncedSetting::keyOverrides(BaseKeymap::gmail), {7, "N"}}});
    // Recorded values and taken entries are empty here and leave no key in the written form.
    const Dictionary expected{
        {"mac", "HERE"},
        {"stamps", Dictionary{{"keymap", Dictionary{{"at", 5.5}, {"by", "M"}}},
                              {"keyOverrides.gmail", Dictionary{{"at", 7.0}, {"by", "N"}}}}},
    };
    EXPECT_EQ(written.propertyList(), PropertyList(expected));
    EXPECT_EQ(SyncLedger::fromPropertyList(written.propertyList(), [] { return std::string("NEW"); }),
              written);
}

TEST(SyncLedger, StampsOnlySettingsThatLeftTheirDefaults) {
    SyncLedger fresh = ledger();
    fresh.stampUntracked(KestrovaSettings::defaults());
    EXPECT_TRUE(fresh.stamps.empty());

    KestrovaSettings changed = withKeymap(BaseKeymap::superhuman);
    changed.replyKey = ReplyKey::replyAll;
    changed.keyOverrides[BaseKeymap::gmail].bindings[Command::archive] = {KeyBinding::key("y")};
    // replyKey differs from its default too but already has a stamp. Replacing 300 from THERE
    // would forget when and where the value was set.
    SyncLedger known = ledger({{replyKey, {300, "THERE"}}});
    known.stampUntracked(changed);
    // The two new stamps use unknownTime because nothing tells when those settings were changed.
    // The gmail overrides are stamped although another keymap is chosen.
    const SyncLedger::Stamps expected{
        {keymapSetting, {SyncLedger::unknownTime, "HERE"}},
        {replyKey, {300, "THERE"}},
        {SyncedSetting::keyOverrides(BaseKeymap::gmail), {SyncLedger::unknownTime, "HERE"}},
    };
    EXPECT_EQ(known.stamps, expected);
}

TEST(SyncLedger, IncomingFollowsTheMergeRule) {
    const SyncRecord superhuman{"superhuman", {1000, "B"}};
    struct Case {
        const char* name;
        std::optional<SyncStamp> local;
        LedgerIncoming expected;
    };
    // Time decides first and the Mac id breaks a tie: 999.5 from Z loses to 1000 from B although Z
    // is the greater id, while at 1000 A loses to B and C beats it. Two Macs comparing the same
    // pair of stamps therefore pick the same winner.
    const std::vector<Case> cases{
        {"unknown here: incoming wins", std::nullopt, {LedgerIncoming::Apply{"superhuman"}}},
        {"incoming later", SyncStamp{999.5, "Z"}, {LedgerIncoming::Apply{"superhuman"}}},
        {"incoming earlier",
         SyncStamp{1000.5, "A"},
         {LedgerIncoming::Upload{SyncRecord{"gmail", {1000.5, "A"}}}}},
        {"same time, incoming Mac greater", SyncStamp{1000, "A"}, {LedgerIncoming::Apply{"superhuman"}}},
        {"same time, incoming Mac smaller",
         SyncStamp{1000, "C"},
         {LedgerIncoming::Upload{SyncRecord{"gmail", {1000, "C"}}}}},
        {"identical stamps, other value", SyncStamp{1000, "B"}, {LedgerIncoming::Nothing{}}},
    };
    for (const Case& test : cases) {
        SyncLedger decider = ledger();
        if (test.local) {
            decider.stamps.emplace(keymapSetting, *test.local);
        }
        EXPECT_EQ(decider.incoming(keymapSetting, superhuman, withKeymap(BaseKeymap::gmail), 0),
                  test.expected)
            << test.name;
        // The dereference relies on the table: the one case without a local stamp expects Apply.
        // Another such case expecting anything else would read an empty optional.
        const SyncStamp winner = std::holds_alternative<LedgerIncoming::Apply>(test.expected.value)
                                     ? superhuman.stamp
                                     : *test.local;
        EXPECT_EQ(decider.stamps.at(keymapSetting), winner) << test.name;
    }
}

TEST(SyncLedger, IncomingAdoptsAStampOnlyForAValueItCanApply) {
    SyncLedger decider = ledger({{keymapSetting, {10, "A"}}});
    const KestrovaSettings local = withKeymap(BaseKeymap::superhuman);

    // The record is later, 20 against 10, yet adopting its stamp would date the local value by a
    // change that was never taken over.
    EXPECT_EQ(decider.incoming(keymapSetting, {"qwerty", {20, "B"}}, local, 0),
              LedgerIncoming{LedgerIncoming::Nothing{}});
    EXPECT_EQ(decider.stamps.at(keymapSetting), (SyncStamp{10, "A"}))
        << "an unreadable value keeps the old stamp";

    // The ledger still stands at 10 from A after the call above. There is nothing to apply, but it
    // moves to 20 from B, so an older record between the two can no longer win.
    EXPECT_EQ(decider.incoming(keymapSetting, {"superhuman", {20, "B"}}, local, 0),
              LedgerIncoming{LedgerIncoming::Nothing{}});
    EXPECT_EQ(decider.stamps.at(keymapSetting), (SyncStamp{20, "B"}))
        << "a value already held adopts the stamp";
}

TEST(SyncLedger, LocalChangeStampsAndUploadsUnlessICloudAlreadyHoldsTheValue) {
    const KestrovaSettings before;
    KestrovaSettings after = withKeymap(BaseKeymap::superhuman);
    after.inboxZeroMode = true;
    after.replyKey = ReplyKey::replyAll;
    const SyncLedger::CloudLookup cloud = [](const SyncedSetting& setting) -> std::optional<SyncRecord> {
        if (setting == keymapSetting) {
            return SyncRecord{"superhuman", {50, "THERE"}};
        }
        if (setting == inboxZero) {
            return SyncRecord{false, {60, "THERE"}};
        }
        if (setting == replyKey) {
            return SyncRecord{"replyEveryone", {70, "THERE"}};
        }
        return std::nullopt;
    };

    SyncLedger offline = ledger({{SyncedSetting::setting(Setting::sendKey), {1, "HERE"}}});
    // With false as the fourth argument nothing is returned for upload, and iCloud's records lend
    // no stamp: even keymap, whose new value iCloud holds, gets 100 from HERE. sendKey did not
    // change and keeps its 1.
    EXPECT_TRUE(offline.localChange(before, after, cloud, false, 100).empty());
    const SyncLedger::Stamps stampedNow{
        {keymapSetting, {100, "HERE"}},
        {inboxZero, {100, "HERE"}},
        {replyKey, {100, "HERE"}},
        {SyncedSetting::setting(Setting::sendKey), {1, "HERE"}},
    };
    EXPECT_EQ(offline.stamps, stampedNow);

    SyncLedger online = ledger();
    const std::vector<SyncLedger::SettingRecord> expected{
        {inboxZero, SyncRecord{true, {100, "HERE"}}},
        {replyKey, SyncRecord{"replyAll", {100, "HERE"}}},
    };
    EXPECT_EQ(online.localChange(before, after, cloud, true, 100), expected);
    // The ledger takes 50 from THERE rather than 100 from HERE, since a change that merely echoes
    // a record must not outrank it or be sent again.
    EXPECT_EQ(online.stamps.at(keymapSetting), (SyncStamp{50, "THERE"})) << "the change came from iCloud";
    EXPECT_EQ(online.stamps.size(), 3u);
}

TEST(SyncLedger, ALocalChangeWinsOverEveryStampSeenHereWhateverTheClockSays) {
    constexpr double now = 1'700'000'000;
    // Each time lies ahead of this Mac's clock, the last just under SyncStamp::tooLate. A change
    // stamped with the plain reading of now + 1 would lose to all four.
    for (const double at :
         {now + 3600, now + 365.25 * 86'400, now + 50 * 365.25 * 86'400, SyncStamp::tooLate - 1}) {
        const SyncRecord arrived{"superhuman", {at, "THERE"}};
        SyncLedger here = ledger();
        const KestrovaSettings taken = withKeymap(BaseKeymap::superhuman);
        ASSERT_EQ(here.incoming(keymapSetting, arrived, withKeymap(BaseKeymap::gmail), now),
                  LedgerIncoming{LedgerIncoming::Apply{"superhuman"}})
            << at;
        EXPECT_EQ(here.stamps.at(keymapSetting), arrived.stamp) << at << ": kept as it was written";

        const KestrovaSettings changed = withKeymap(BaseKeymap::none);
        const std::vector<SyncLedger::SettingRecord> uploads = here.localChange(
            taken, changed, [&](const SyncedSetting&) { return std::optional(arrived); }, true, now + 1);
        ASSERT_EQ(uploads.size(), 1u) << at;
        EXPECT_EQ(uploads.front().record.value, PropertyList("none")) << at;
        EXPECT_GT(uploads.front().record.stamp, arrived.stamp) << at;
        // Weighing the old record again must offer the same upload, stamp included, and not make a
        // newer one.
        EXPECT_EQ(here.incoming(keymapSetting, arrived, changed, now + 1),
                  LedgerIncoming{LedgerIncoming::Upload{uploads.front().record}})
            << at << ": the record read again loses to the change";
    }
}

TEST(SyncLedger, ChangesMadeApartAfterARecordAheadOfTheClockKeepTheOrderTheyWereMadeInAcrossAStart) {
    constexpr double now = 1'700'000'000;
    const SyncRecord ahead{"superhuman", {now + 365.25 * 86'400, "AHEAD"}};
    const KestrovaSettings taken = withKeymap(BaseKeymap::superhuman);
    // Makes the same edit at a given clock time and returns its new stamp. The at(0) call throws
    // when nothing is uploaded, which fails the test at once.
    const auto changeAt = [&](SyncLedger& machine, double at) {
        const std::vector<SyncLedger::SettingRecord> uploads = machine.localChange(
            taken, withKeymap(BaseKeymap::none), [&](const SyncedSetting&) { return std::optional(ahead); },
            true, at);
        return uploads.at(0).record.stamp;
    };
    // Both take the record at once; the greater id changes first, the lesser ten seconds later,
    // after a start that read its ledger back.
    SyncLedger first{"Z", {}, {}, {}};
    SyncLedger later{"A", {}, {}, {}};
    // Pointers are used because a list of the ledgers themselves would hold copies, and the calls
    // would leave first and later untouched.
    for (SyncLedger* machine : {&first, &later}) {
        ASSERT_EQ(machine->incoming(keymapSetting, ahead, withKeymap(BaseKeymap::gmail), now),
                  LedgerIncoming{LedgerIncoming::Apply{"superhuman"}});
    }
    const SyncStamp firstChange = changeAt(first, now + 10);
    // The moment at which the record was taken has to survive this round trip, or the time passed
    // since then could not be worked out.
    later = SyncLedger::fromPropertyList(later.propertyList(), [] { return std::string("NEW"); });
    const SyncStamp laterChange = changeAt(later, now + 20);
    EXPECT_GT(laterChange, firstChange);
    // The new time is the record's time plus the local time passed since it was taken: taken at
    // now and changed at now + 20, it gets ahead.stamp.at + 20.
    EXPECT_EQ(laterChange.at, ahead.stamp.at + 20);
    // And the later machine's next change counts from its own.
    EXPECT_EQ(changeAt(later, now + 25).at, ahead.stamp.at + 25);
}

TEST(SyncLedger, ReadsOnlyTheTakenEntriesThatHoldAStampAndATime) {
    const Dictionary good{{"at", 500.0}, {"by", "M"}, {"took", 100.0}};
    struct Case {
        const char* name;
        PropertyList taken;
        SyncLedger::Taken expected;
    };
    // Entries stand or fall one by one: in the last case the good one outlives its neighbour
    // without a Mac id. A negative time is refused just as text is.
    const std::vector<Case> cases{
        {"a good entry", Array{good}, {{SyncStamp{500, "M"}, 100}}},
        {"no array", Dictionary{{"M", good}}, {}},
        {"took no number", Array{Dictionary{{"at", 500.0}, {"by", "M"}, {"took", "soon"}}}, {}},
        {"took no time", Array{Dictionary{{"at", 500.0}, {"by", "M"}, {"took", -1.0}}}, {}},
        {"no stamp", Array{Dictionary{{"at", 500.0}, {"took", 100.0}}, good}, {{SyncStamp{500, "M"}, 100}}},
    };
    for (const Case& test : cases) {
        const SyncLedger read = SyncLedger::fromPropertyList(
            Dictionary{{"mac", "HERE"}, {"stamps", Dictionary{}}, {"taken", test.taken}},
            [] { return std::string("NEW"); });
        EXPECT_EQ(read.taken, test.expected) << test.name;
    }
}

TEST(SyncLedger, CatchUpStampsWhatChangedSinceTheValuesWereRecordedWhenItWasSaved) {
    constexpr double now = 1'700'000'000;
    SyncLedger saved = ledger({{keymapSetting, {now - 7200, "THERE"}}, {replyKey, {6, "THERE"}}});
    saved.recordValues(withKeymap(BaseKeymap::gmail));
    KestrovaSettings changed = withKeymap(BaseKeymap::superhuman);
    changed.inboxZeroMode = true;
    struct Case {
        const char* name;
        std::optional<double> savedAt;
        double keymapAt;
        double inboxZeroAt;
    };
    // A change found at the start is dated to savedAt, or to now when that time is missing or lies
    // ahead. It must still beat the held stamp: saved at now - 10800 but stamped at now - 7200,
    // keymap gets now - 7200 plus one SyncClock::step. inboxZeroMode has no stamp to beat and
    // takes now - 10800.
    const std::vector<Case> cases{
        {"saved an hour ago", now - 3600, now - 3600, now - 3600},
        {"saved when unknown: now", std::nullopt, now, now},
        {"saved after now: now", now + 3600, now, now},
        {"saved before the held stamp: just after it", now - 10'800, now - 7200 + SyncClock::step,
         now - 10'800},
    };
    for (const Case& test : cases) {
        // Reading the written form anew keeps the cases apart, and the equality below shows that
        // the recorded values were stored with the stamps.
        SyncLedger restarted =
            SyncLedger::fromPropertyList(saved.propertyList(), [] { return std::string("NEW"); });
        ASSERT_EQ(restarted, saved);
        restarted.catchUp(changed, test.savedAt, now);
        const SyncLedger::Stamps expected{
            {keymapSetting, {test.keymapAt, "HERE"}},
            {inboxZero, {test.inboxZeroAt, "HERE"}},
            {replyKey, {6, "THERE"}},
        };
        EXPECT_EQ(restarted.stamps, expected) << test.name;
    }

    SyncLedger older = saved;
    older.values.clear();
    older.catchUp(changed, now - 3600, now);
    EXPECT_EQ(older.stamps, saved.stamps) << "a ledger without values cannot tell";
}

TEST(SyncLedger, TurnOnAsksOnlyAboutStampedDisagreements) {
    const KestrovaSettings local = withKeymap(BaseKeymap::gmail);
    const SyncRecord superhuman{"superhuman", {10, "THERE"}};
    struct Case {
        const char* name;
        SyncLedger::Stamps stamps;
        SyncLedger::Cloud cloud;
        TurnOn expected;
    };
    // Upload is expected when iCloud has no readable record, Ask when a setting stamped here has a
    // different readable value there, and Merge otherwise. A later local stamp does not prevent
    // the question: replyKey has 5 here and 1 there and is still listed. inboxZeroMode is off on
    // both sides and stays out. The list puts keymap first although the records name replyKey
    // first.
    const std::vector<Case> cases{
        {"empty iCloud", {{keymapSetting, {5, "HERE"}}}, {}, {TurnOn::Upload{}}},
        {"only unreadable values",
         {{keymapSetting, {5, "HERE"}}},
         {{keymapSetting, {"qwerty", {10, "THERE"}}},
          {SyncedSetting::keyOverrides(BaseKeymap::gmail), {1, {1, "T"}}}},
         {TurnOn::Upload{}}},
        {"stamped and different",
         {{keymapSetting, {5, "HERE"}}},
         {{keymapSetting, superhuman}},
         {TurnOn::Ask{{keymapSetting}}}},
        {"never stamped here", {}, {{keymapSetting, superhuman}}, {TurnOn::Merge{}}},
        {"stamped and equal",
         {{keymapSetting, {5, "HERE"}}},
         {{keymapSetting, {"gmail", {10, "THERE"}}}},
         {TurnOn::Merge{}}},
        {"several, in order",
         {{keymapSetting, {5, "HERE"}}, {replyKey, {5, "HERE"}}, {inboxZero, {5, "HERE"}}},
         {{replyKey, {"replyAll", {1, "T"}}}, {keymapSetting, superhuman}, {inboxZero, {false, {1, "T"}}}},
         {TurnOn::Ask{{keymapSetting, replyKey}}}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ledger(test.stamps).turnOn(local, test.cloud), test.expected) << test.name;
    }
}

TEST(SyncLedger, MissingCountsUnreadableRecordsAsPresent) {
    const SyncLedger stamped =
        ledger({{keymapSetting, {5, "HERE"}}, {replyKey, {6, "HERE"}}, {inboxZero, {7, "HERE"}}});
    // This replyKey text cannot be read here but may mean something to another Mac, so it counts
    // as present and is not overwritten.
    const SyncLedger::Cloud cloud{{replyKey, {"garbled", {1, "T"}}}};
    // The records carry the stamps already held, 5 and 7, because sending an absent value is no
    // new change. Settings without a stamp are not sent.
    const std::vector<SyncLedger::SettingRecord> expected{
        {keymapSetting, SyncRecord{"gmail", {5, "HERE"}}},
        {inboxZero, SyncRecord{false, {7, "HERE"}}},
    };
    EXPECT_EQ(stamped.missing(cloud, KestrovaSettings::defaults()), expected);
}

TEST(SyncLedger, ReplaceCloudStampsEverySettingNow) {
    SyncLedger replacing = ledger({{keymapSetting, {5, "THERE"}}});
    const std::vector<SyncLedger::SettingRecord> records = replacing.replaceCloud(
        withKeymap(BaseKeymap::none), {{keymapSetting, {"superhuman", {300, "T"}}}}, 400);
    // Settings still at their defaults are sent too, so no older record stays in force beside the
    // replacement. The size check also guards the indexing below.
    ASSERT_EQ(records.size(), 12u);
    EXPECT_EQ(records.front(), (SyncLedger::SettingRecord{keymapSetting, {"none", {400, "HERE"}}}));
    for (std::size_t index = 0; index < records.size(); ++index) {
        EXPECT_EQ(records[index].setting, SyncedSetting::allCases()[index]);
        EXPECT_EQ(replacing.stamps.at(records[index].setting), (SyncStamp{400, "HERE"}));
    }
}

TEST(SyncLedger, AChangeAndReplaceCloudAreStampedAfterTheStoresRecordsToo) {
    constexpr double now = 400;
    constexpr double yearAhead = now + 365 * 86'400;
    struct Case {
        const char* name;
        SyncLedger::Stamps held;
        SyncLedger::Cloud cloud;
        double changedAt;
        double replacedAt;
    };
    // A local change has to outrank the held stamp and iCloud's record of its own setting, while
    // replaceCloud gives all settings one time that outranks the records of other settings as
    // well. The last case separates them: inboxZeroMode's record is a year ahead, so the keymap
    // change still gets 400, but the replacement lands one step past that record.
    const std::vector<Case> cases{
        {"all behind",
         {{keymapSetting, {5, "THERE"}}},
         {{keymapSetting, {"superhuman", {300, "T"}}}},
         now,
         now},
        {"held here ahead",
         {{keymapSetting, {yearAhead, "THERE"}}},
         {},
         yearAhead + SyncClock::step,
         yearAhead + SyncClock::step},
        {"the store's record ahead",
         {{keymapSetting, {5, "THERE"}}},
         {{keymapSetting, {"superhuman", {yearAhead, "T"}}}},
         yearAhead + SyncClock::step,
         yearAhead + SyncClock::step},
        {"another setting's record ahead",
         {{keymapSetting, {5, "THERE"}}},
         {{inboxZero, {true, {yearAhead, "T"}}}},
         now,
         yearAhead + SyncClock::step},
    };
    for (const Case& test : cases) {
        SyncLedger changing = ledger(test.held);
        const auto lookup = [&](const SyncedSetting& setting) {
            const auto found = test.cloud.find(setting);
            return found == test.cloud.end() ? std::nullopt : std::optional(found->second);
        };
        const std::vector<SyncLedger::SettingRecord> changed = changing.localChange(
            withKeymap(BaseKeymap::gmail), withKeymap(BaseKeymap::none), lookup, true, now);
        ASSERT_EQ(changed.size(), 1u) << test.name;
        EXPECT_EQ(changed.front().record.stamp, (SyncStamp{test.changedAt, "HERE"})) << test.name;

        // A fresh ledger is needed because localChange has already moved the stamps in the other
        // one, and replaceCloud would count from there.
        SyncLedger replacing = ledger(test.held);
        for (const SyncLedger::SettingRecord& record :
             replacing.replaceCloud(withKeymap(BaseKeymap::none), test.cloud, now)) {
            EXPECT_EQ(record.record.stamp, (SyncStamp{test.replacedAt, "HERE"}))
                << test.name << " " << record.setting.cloudKey();
        }
    }
}

TEST(SyncLedger, TakeCloudAdoptsReadableRecordsOnly) {
    SyncLedger taking = ledger({{replyKey, {5, "HERE"}}});
    // The replyKey record is later than the held stamp, 30 against 5, yet it cannot be read, so
    // neither its value nor its stamp is taken.
    const SyncLedger::Cloud cloud{
        {inboxZero, {true, {20, "T"}}},
        {replyKey, {"garbled", {30, "T"}}},
        {keymapSetting, {"none", {10, "T"}}},
    };
    // takeCloud is given no settings, so the caller has to apply these values itself. They come
    // with keymap first, although the records are written the other way round.
    const std::vector<SyncLedger::SettingValue> expected{{keymapSetting, "none"}, {inboxZero, true}};
    EXPECT_EQ(taking.takeCloud(cloud, 0), expected);
    const SyncLedger::Stamps stamps{
        {keymapSetting, {10, "T"}}, {inboxZero, {20, "T"}}, {replyKey, {5, "HERE"}}};
    EXPECT_EQ(taking.stamps, stamps);
}

} // namespace
} // namespace kestrova
