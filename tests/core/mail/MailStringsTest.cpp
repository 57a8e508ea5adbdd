/*
 * Pins how each MailString case maps to a table and key, and how texts are then looked up,
 * gathered per language, matched against titles and stored as JSON. The lookup, gathering and JSON
 * tests share sampleTables(), which returns a fresh value per call, so no test sees another's
 * changes. Data runs from MailStringTables through strings() into a MailStrings for one language;
 * the matching test skips that step and fills MailStrings by hand to reach blank texts. Adding a
 * MailString case means updating the totals in two tests as well as its table's count.
 */
#include "core/mail/MailStrings.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kestrova {
namespace {

// Spelling, letter case, punctuation and trailing spaces are all part of a key. "Re: " ends in a
// space, and the bytes C2 A0 in the mailing list title are a UTF-8 no-break space, so retyping it
// as an ordinary space gives a different key.
TEST(MailStringKeys, AreMailsOwnByteForByte) {
    const struct {
        MailString string;
        std::string table;
        std::string key;
    } cases[] = {
        {MailString::archive, "MainMenu", "1100456.title"},
        {MailString::smartMailboxesSection, "Localizable", "SmartMailboxesSectionTitlte"},
        {MailString::replyPrefix, "EmailCore", "Re: "},
        {MailString::forwardPrefix, "EmailCore", "Fwd: "},
        {MailString::unsubscribeAlertTitle, "Email", "Unsubscribe from Mailing\xC2\xA0List?"},
        {MailString::unsubscribeICloudAlertTitle, "EmailBocceBall", "Unsubscribe?"},
        {MailString::remindMe, "Localizable", "Remind Me"},
        {MailString::unsubscribeButton, "Email", "Unsubscribe"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(key(testCase.string), (MailStringKey{testCase.table, testCase.key}))
            << rawValue(testCase.string);
    }
}

// The counts add up to 2 + 10 + 1 + 6 + 2 + 1 + 2 + 1 = 25, one for each case. Comparing whole
// maps also catches a table that is new or has gone, not just a changed count.
TEST(MailStringKeys, AllGroupsTheKeysOfEveryCaseByTable) {
    std::map<std::string, std::size_t> counts;
    for (const auto& [table, keys] : MailStringKey::all()) {
        counts[table] = keys.size();
    }
    EXPECT_EQ(counts, (std::map<std::string, std::size_t>{{"MainMenu", 2},
                                                          {"Localizable", 10},
                                                          {"DatePickerViewController", 1},
                                                          {"MailFramework", 6},
                                                          {"EmailCore", 2},
                                                          {"MessageViewerContextMenu", 1},
                                                          {"Email", 2},
                                                          {"EmailBocceBall", 1}}));
    // The set needs both a hash and equality for MailStringKey. If two cases shared a table and
    // key, the set would hold fewer than 25 entries, so this shows that a key leads back to a
    // single case.
    std::unordered_set<MailStringKey> distinct;
    for (const MailString string : allCases<MailString>()) {
        distinct.insert(key(string));
    }
    EXPECT_EQ(distinct.size(), 25u);
}

TEST(MailStringCases, RawValuesAndClassifications) {
    EXPECT_EQ(caseCount<MailString>(), 25u);
    // First and last pin the ends of the declaration order, which a count alone would not notice.
    EXPECT_EQ(allCases<MailString>().front(), MailString::archive);
    EXPECT_EQ(allCases<MailString>().back(), MailString::unsubscribeButton);
    EXPECT_EQ(fromRawValue<MailString>("smartMailboxesSection"), MailString::smartMailboxesSection);
    // Raw values compare by exact case and in full: "Archive" differs from "archive" in its first
    // letter, and "archiveTitle" merely begins with it. Both give nullopt.
    EXPECT_EQ(fromRawValue<MailString>("Archive"), std::nullopt);
    EXPECT_EQ(fromRawValue<MailString>("archiveTitle"), std::nullopt);

    std::size_t tellingApart = 0;
    for (const MailString string : allCases<MailString>()) {
        tellingApart += tellsLanguageApart(string) ? 1 : 0;
        // The two classifications exclude each other for every case. A case added to both sets
        // fails here, with its raw value in the message.
        EXPECT_FALSE(isSubjectPrefix(string) && isVariantTolerant(string)) << rawValue(string);
    }
    // 17 of the 25 cases tell languages apart, leaving 8 that do not.
    EXPECT_EQ(tellingApart, 17u);
    EXPECT_TRUE(isSubjectPrefix(MailString::forwardPrefix));
    EXPECT_TRUE(isVariantTolerant(MailString::blockSenderNibTitle));
    EXPECT_FALSE(isVariantTolerant(MailString::mute));
}

// Mail's tables for a few languages, with the differences that matter below.
MailStringTables sampleTables() {
    MailStringTables tables;
    // Nesting runs table, then language, then key to text. This table has no "fr", although
    // "Localizable" does, so a language can be known overall and still be absent from one table.
    tables.tables["MainMenu"] = {{"en", {{"1100456.title", "Archive"}}},
                                 {"en_GB", {{"1100456.title", "Archive"}}},
                                 {"de", {{"1100456.title", "Archivieren"}}}};
    // The British and Australian texts are equal to each other but differ from "en", which gives
    // the gathering test a repeat to drop.
    tables.tables["Email"] = {{"en", {{"Unsubscribe", "Unsubscribe"}}},
                              {"en_GB", {{"Unsubscribe", "Unsubscribe now"}}},
                              {"en_AU", {{"Unsubscribe", "Unsubscribe now"}}},
                              {"de", {{"Unsubscribe", "Abbestellen"}}}};
    // "Block Sender" has no German text, and its French text is a lone ellipsis, which is not
    // empty as stored but normalises to nothing.
    tables.tables["Localizable"] = {{"en", {{"MuteMenuItem", "Mute"}, {"Block Sender", "Block Sender"}}},
                                    {"de", {{"MuteMenuItem", "Stummschalten"}}},
                                    {"fr", {{"Block Sender", "\u2026"}}}};
    return tables;
}

TEST(MailStringTablesLookup, FindsTextsByTableLanguageAndKey) {
    const MailStringTables tables = sampleTables();
    EXPECT_EQ(tables.value(MailString::archive, "de"), "Archivieren");
    EXPECT_EQ(tables.value(MailString::archive, "fr"), std::nullopt);    // no such language in the table
    EXPECT_EQ(tables.value(MailString::send, "en"), std::nullopt);       // no such key
    EXPECT_EQ(tables.value(MailString::allInboxes, "en"), std::nullopt); // no such table
    // The result is the union over all tables: "fr" comes from "Localizable" alone, and "en_AU"
    // from "Email" alone.
    EXPECT_EQ(tables.languages(), (std::set<std::string>{"de", "en", "en_AU", "en_GB", "fr"}));
}

TEST(MailStringTablesStrings, CollectsAlternativesOnlyForVariantTolerantTexts) {
    const MailStringTables tables = sampleTables();
    // The other languages are deliberately out of alphabetical order. For the unsubscribe button,
    // "en_GB" gives "Unsubscribe now", "de" gives "Abbestellen", "en_AU" repeats the first and
    // "fr" has nothing. The alternatives therefore follow the order of the argument; sorting would
    // put "Abbestellen" first.
    const MailStrings strings = tables.strings("en", {"en_GB", "de", "en_AU", "fr"});
    EXPECT_EQ(strings.language, "en");
    EXPECT_EQ(strings[MailString::archive], "Archive");
    EXPECT_EQ(strings[MailString::mute], "Mute");
    EXPECT_EQ(strings[MailString::send], std::nullopt);
    // Comparing the whole map also proves what is left out: "Archivieren" and "Stummschalten"
    // differ from the English texts but are not gathered. The lone ellipsis is kept as stored, so
    // gathering does not filter out texts that normalise to nothing; matching has to cope with
    // them.
    EXPECT_EQ(strings.alternatives, (std::map<MailString, std::vector<std::string>>{
                                        {MailString::unsubscribeButton,
                                         {"Unsubscribe now", "Abbestellen"}}, // repeat and own text dropped
                                        {MailString::blockSender, {"\u2026"}}}));
    // With no other languages given there is nothing to gather, even though German has texts of
    // its own.
    EXPECT_TRUE(tables.strings("de").alternatives.empty());

    // A language without its own text still gathers the others' texts.
    const MailStrings french = tables.strings("fr", {"en", "de"});
    EXPECT_EQ(french[MailString::unsubscribeButton], std::nullopt);
    EXPECT_EQ(french.alternatives.at(MailString::unsubscribeButton),
              (std::vector<std::string>{"Unsubscribe", "Abbestellen"}));
}

TEST(MailStringsMatching, ComparesNormalisedTitlesWithTextAndAlternatives) {
    // The three parts are the language, the texts and the alternatives. Send appears in neither
    // map, so it stands for a text that was not found.
    MailStrings strings{"en", {}, {}};
    // Two kinds of unusable text: the one for mute becomes empty through normalisation, the one
    // for unmute is empty from the start. Both must behave as if absent, or a blank title would
    // match them.
    strings.values = {{MailString::archive, "Archive"},
                      {MailString::unsubscribeButton, "Unsubscribe"},
                      {MailString::mute, "\u2026"},
                      {MailString::unmute, ""}};
    // Block sender has an alternative but no text of its own, which is the state strings() leaves
    // for a language lacking that text.
    strings.alternatives = {{MailString::unsubscribeButton, {"Unsubscribe now", ""}},
                            {MailString::blockSender, {"Block Sender"}}};
    const struct {
        std::optional<std::string> title;
        MailString string;
        bool matches;
    } cases[] = {
        {"Archive", MailString::archive, true},
        {"\u200FArchive\u2026", MailString::archive, true},
        {"Arch\u00A0ive", MailString::archive, false},
        {std::nullopt, MailString::archive, false},
        {"Unsubscribe\u00A0now", MailString::unsubscribeButton, true}, // an alternative
        {"", MailString::unsubscribeButton, false},                    // empty alternatives never match
        {"Block Sender", MailString::blockSender, false},              // alternatives alone never match
        {"", MailString::mute, false},                                 // a text that normalises to nothing
        {"", MailString::unmute, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(strings.matches(testCase.title, testCase.string), testCase.matches)
            << testCase.title.value_or("<none>") << " / " << rawValue(testCase.string);
    }
    // One match is enough: mute fails on its blank text, then the unsubscribe button matches. An
    // empty list has nothing to match and gives false.
    EXPECT_TRUE(strings.matchesAny("Unsubscribe", {MailString::mute, MailString::unsubscribeButton}));
    EXPECT_FALSE(strings.matchesAny("Unsubscribe", {}));
    // The result keeps the order and repeats of the request, so send comes back twice. Mute and
    // unmute count as missing although they have entries, because their texts normalise to
    // nothing; archive is the one usable text.
    EXPECT_EQ(
        strings.missing(
            {MailString::send, MailString::archive, MailString::mute, MailString::unmute, MailString::send}),
        (std::vector<MailString>{MailString::send, MailString::mute, MailString::unmute, MailString::send}));
}

TEST(MailStringTablesJson, RoundTripsAndRejectsDamagedDocuments) {
    MailStringTables tables = sampleTables();
    // Setting the source makes the round trip cover an optional field as well as the tables. The
    // checks below use a fresh sample without it, where the unset field must be left out of the
    // JSON.
    tables.source = "bundle";
    EXPECT_EQ(MailStringTables::fromJson(tables.toJson()), tables);
    EXPECT_FALSE(sampleTables().toJson().contains("source"));
    EXPECT_FALSE(sampleTables().toJson().contains("macOS"));

    // Every text here is valid JSON, so parse() succeeds and the refusal has to come from
    // fromJson(), as nullopt. The cases damage one level at a time: the document, the tables, a
    // language, a single text. One wrong text rejects the whole document.
    const struct {
        std::string name;
        std::string text;
    } rejected[] = {
        {"no tables", R"({"source":"bundle"})"},
        {"tables not an object", R"({"tables":[]})"},
        {"language not an object", R"({"tables":{"Email":{"en":"Unsubscribe"}}})"},
        {"text not a string", R"({"tables":{"Email":{"en":{"Unsubscribe":1}}}})"},
        {"source not a string", R"({"source":true,"tables":{}})"},
        {"not an object", R"("tables")"},
    };
    for (const auto& testCase : rejected) {
        EXPECT_EQ(MailStringTables::fromJson(nlohmann::json::parse(testCase.text)), std::nullopt)
            << testCase.name;
    }
    // A null version reads like an absent one, and an empty tables object is valid, unlike a
    // missing one.
    const auto empty =
        MailStringTables::fromJson(nlohmann::json::parse(R"({"mailVersion":null,"tables":{}})"));
    // Has to be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, MailStringTables{});
}

} // namespace
} // namespace kestrova
