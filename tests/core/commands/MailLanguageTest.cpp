/*
 * Works out which language Mail runs in from the titles its menus show. The live Archive title
 * selects the candidate languages. Candidates that differ in deciding texts are narrowed by
 * reading the Mute title and, if needed, the Mark title; after that Mail's own choice and the
 * user's preferred languages settle what is left. The fixtures build small string tables, and a
 * recording reader shows which titles were asked for and in what order. Later tests check the
 * preference, platform choice and language code helpers on their own.
 */
#include "core/commands/MailLanguage.hpp"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Texts = std::map<MailString, std::string>;

// Turns the readable language-to-text form into the lookup layout, table then language then key.
// key() supplies the table and key for each string, so the fixtures need not spell them out.
MailStringTables tablesOf(const std::map<std::string, Texts>& languages) {
    MailStringTables tables;
    for (const auto& [language, texts] : languages) {
        for (const auto& [string, text] : texts) {
            const MailStringKey& where = key(string);
            tables.tables[where.table][language][where.key] = text;
        }
    }
    return tables;
}

// Takes texts by value, so the base map stays as it was and can serve several regions; an entry in
// changes replaces or adds one text.
Texts with(Texts texts, const Texts& changes) {
    for (const auto& [string, text] : changes) {
        texts[string] = text;
    }
    return texts;
}

// English in three regions that tell apart only in texts that do not decide (a variant-tolerant
// button, a subject prefix); two Portuguese languages that share the Archive title but differ in
// the Mute and Mark titles; and a German and a French one.
MailStringTables fixtureTables() {
    const Texts english{{MailString::archive, "Archive"},
                        {MailString::mute, "Mute"},
                        {MailString::muteNibTitle, "Mute"},
                        {MailString::unmute, "Unmute"},
                        {MailString::markRead, "Mark as Read"},
                        {MailString::markUnread, "Mark as Unread"},
                        {MailString::unsubscribeButton, "Unsubscribe"},
                        {MailString::replyPrefix, "Re: "}};
    const Texts brazilian{{MailString::archive, "Arquivar"},
                          {MailString::mute, "Silenciar"},
                          {MailString::unmute, "Reativar Som"},
                          {MailString::markRead, "Marcar como Lida"},
                          {MailString::markUnread, "Marcar como N\u00E3o Lida"}};
    // "Silenciar" is mute in Brazilian and muteNibTitle here, so a live "Silenciar" fits both
    // languages. The Mark titles differ only in the case of the last word, "Lida" against "lida",
    // so they separate the two only while comparison respects case.
    const Texts portuguese{
        {MailString::archive, "Arquivar"},          {MailString::mute, "Silenciar conversa"},
        {MailString::muteNibTitle, "Silenciar"},    {MailString::unmute, "Reativar"},
        {MailString::markRead, "Marcar como lida"}, {MailString::markUnread, "Marcar como n\u00E3o lida"}};
    return tablesOf({{"en", english},
                     {"en_GB", with(english, {{MailString::unsubscribeButton, "Unsubscribe now"}})},
                     {"en_AU", with(english, {{MailString::replyPrefix, "RE: "}})},
                     {"pt_BR", brazilian},
                     {"pt_PT", portuguese},
                     {"de", {{MailString::archive, "Archivieren"}}},
                     {"fr", {{MailString::archive, "Archiver la conversation"}}}});
}

// Pairs the result with the tiebreaks that were read, in order, so that tests can also check that
// no needless menu read takes place.
struct Calibration {
    MailLanguageCalibration result;
    std::vector<MailLanguageTiebreak> reads;
};

Calibration calibrate(std::optional<std::string> archiveTitle, const std::vector<std::string>& preferred,
                      const std::map<MailLanguageTiebreak, std::string>& liveTitles = {}) {
    // The unknown result is only a starting value, replaced once calibrate returns; reads has to
    // exist earlier because the reader appends to it during that call.
    Calibration calibration{MailLanguageCalibration::unknown(""), {}};
    const auto reader = [&](MailLanguageTiebreak tiebreak) -> std::optional<std::string> {
        // Recorded before the lookup, so a read that finds no title still counts.
        calibration.reads.push_back(tiebreak);
        const auto found = liveTitles.find(tiebreak);
        return found == liveTitles.end() ? std::nullopt : std::optional(found->second);
    };
    calibration.result = MailLanguage::calibrate(archiveTitle, reader, fixtureTables(), preferred);
    return calibration;
}

// Folds both outcomes into one string, so a table can expect "pt_BR" or "unknown: ..." in the same
// column. std::get throws if the value does not hold Unknown, so it is reached only after
// strings() came back empty.
std::string languageOf(const MailLanguageCalibration& result) {
    if (const auto strings = result.strings()) {
        return strings->language;
    }
    return "unknown: " + std::get<MailLanguageCalibration::Unknown>(result.value).reason;
}

TEST(MailLanguageCalibrate, RefusesUnreadableAndUnknownArchiveTitles) {
    // A title made of a direction mark, an ellipsis and a space normalises to nothing and counts
    // as unreadable, like a missing one. "Archiv" is only the start of "Archivieren" and "archive"
    // has the wrong case, so both are readable but unknown.
    const struct {
        std::optional<std::string> title;
        std::string reason;
    } cases[] = {
        {std::nullopt, "Archive title unreadable"},         {"", "Archive title unreadable"},
        {"\u200F\u2026 ", "Archive title unreadable"},      {"Archiv", "Archive title not in Mail's strings"},
        {"archive", "Archive title not in Mail's strings"},
    };
    for (const auto& testCase : cases) {
        const Calibration calibration = calibrate(testCase.title, {"en"});
        EXPECT_EQ(calibration.result, MailLanguageCalibration::unknown(testCase.reason))
            << testCase.title.value_or("<none>");
        // With no candidate there is nothing to narrow, so no menu title may be read.
        EXPECT_TRUE(calibration.reads.empty());
        EXPECT_EQ(calibration.result.strings(), std::nullopt);
    }
}

TEST(MailLanguageCalibrate, MatchesNormalisedTitlesOfASingleCandidate) {
    // Each spelling reduces to "Archivieren" once direction marks, isolates, outer spaces and a
    // trailing ellipsis or three dots are gone. The preference for English does not matter,
    // because German is the only candidate.
    for (const std::string title :
         {"Archivieren", "\u200FArchivieren\u2026", " Archivieren...", "\u2067Archivieren\u2069"}) {
        const Calibration calibration = calibrate(title, {"en"});
        EXPECT_EQ(calibration.result, MailLanguageCalibration::known(fixtureTables().strings("de"))) << title;
        EXPECT_TRUE(calibration.reads.empty()) << title;
    }
    // The no-break space in the live title has to match the plain space in the table.
    EXPECT_EQ(languageOf(calibrate("Archiver\u00A0la conversation", {}).result), "fr");
}

TEST(MailLanguageCalibrate, AlikeCandidatesNeverReadATiebreak) {
    // "Archive" yields en, en_AU and en_GB, which differ only in texts that do not decide. Any of
    // them would do, so the choice falls to Mail's choice, then a preference, then sorted order,
    // and the result is known even when no preference helps.
    const struct {
        std::vector<std::string> preferred;
        std::string language;
    } cases[] = {
        {{}, "en"},                 // first in sorted order
        {{"fr"}, "en"},             // Mail's choice is no candidate, no preference names one
        {{"en-GB"}, "en_GB"},       // Mail's choice
        {{"en-IN"}, "en_GB"},       // Mail's choice across regions
        {{"de", "en-AU"}, "en_AU"}, // Mail would choose German: the preference decides
    };
    for (const auto& testCase : cases) {
        const Calibration calibration = calibrate("Archive", testCase.preferred);
        EXPECT_EQ(languageOf(calibration.result), testCase.language) << testCase.language;
        EXPECT_TRUE(calibration.reads.empty()) << testCase.language;
    }
}

TEST(MailLanguageCalibrate, KeepsOtherCandidatesTextsAsAlternatives) {
    const auto english = calibrate("Archive", {}).result.strings();
    ASSERT_TRUE(english);
    // The alternatives hold just the text that differs and tolerates variants: texts equal to the
    // chosen one are not repeated, and the Australian "RE: " prefix is left out.
    EXPECT_EQ(english->alternatives, (std::map<MailString, std::vector<std::string>>{
                                         {MailString::unsubscribeButton, {"Unsubscribe now"}}}));
    EXPECT_TRUE(english->matches("Unsubscribe now", MailString::unsubscribeButton));

    const auto british = calibrate("Archive", {"en-GB"}).result.strings();
    ASSERT_TRUE(british);
    // With en_GB chosen the two button texts trade places: the British one becomes the value and
    // the shared English one its only alternative, listed once though two candidates have it.
    EXPECT_EQ(british->values.at(MailString::unsubscribeButton), "Unsubscribe now");
    EXPECT_EQ(british->alternatives.at(MailString::unsubscribeButton),
              std::vector<std::string>{"Unsubscribe"});
}

TEST(MailLanguageCalibrate, TiebreaksNarrowUnlikeCandidates) {
    using enum MailLanguageTiebreak;
    // Reads stop once one candidate is left: "Silenciar conversa" is found only in pt_PT, so Mark
    // is not read. A title that fits both languages, or neither like "Stumm", removes no candidate
    // and passes the decision on. Unlike alike candidates, these end as unknown when nothing
    // decides.
    const struct {
        std::string name;
        std::map<MailLanguageTiebreak, std::string> liveTitles;
        std::vector<std::string> preferred;
        std::string language;
        std::vector<MailLanguageTiebreak> reads;
    } cases[] = {
        {"Mute title decides", {{mute, "Silenciar conversa"}}, {}, "pt_PT", {mute}},
        {"Unmute title decides", {{mute, "Reativar Som"}}, {}, "pt_BR", {mute}},
        {"Mute title matches both, Mark decides",
         {{mute, "Silenciar"}, {markAsRead, "Marcar como Lida"}},
         {},
         "pt_BR",
         {mute, markAsRead}},
        {"Mute title matches neither, Mark decides",
         {{mute, "Stumm"}, {markAsRead, "Marcar como n\u00E3o lida"}},
         {},
         "pt_PT",
         {mute, markAsRead}},
        {"no titles, Mail's choice", {}, {"pt-PT"}, "pt_PT", {mute, markAsRead}},
        {"no titles, a later preference names one", {}, {"de", "pt-BR"}, "pt_BR", {mute, markAsRead}},
        {"no titles, no preference", {}, {}, "unknown: Mail's language is ambiguous", {mute, markAsRead}},
        {"no titles, unrelated preference",
         {},
         {"fr", "en"},
         "unknown: Mail's language is ambiguous",
         {mute, markAsRead}},
    };
    for (const auto& testCase : cases) {
        // Both Portuguese languages have "Arquivar" as their Archive title, so each case starts
        // with the same two candidates.
        const Calibration calibration = calibrate("Arquivar", testCase.preferred, testCase.liveTitles);
        EXPECT_EQ(languageOf(calibration.result), testCase.language) << testCase.name;
        EXPECT_EQ(calibration.reads, testCase.reads) << testCase.name;
    }
    const auto portuguese = calibrate("Arquivar", {}, {{mute, "Silenciar conversa"}}).result.strings();
    ASSERT_TRUE(portuguese);
    EXPECT_TRUE(portuguese->alternatives.empty()); // the loser is no candidate any more
}

TEST(MailLanguageTiebreakItems, AreTheToggleMuteAndMarkReadItems) {
    // These lists are the titles a live menu item may show for each tiebreak. The Mute item can
    // also read as unmute, which is why "Reativar Som" is able to identify pt_BR.
    EXPECT_EQ(strings(MailLanguageTiebreak::mute),
              (std::vector<MailString>{MailString::mute, MailString::muteNibTitle, MailString::unmute}));
    EXPECT_EQ(strings(MailLanguageTiebreak::markAsRead),
              (std::vector<MailString>{MailString::markRead, MailString::markUnread}));
    EXPECT_EQ(menuItem(MailLanguageTiebreak::mute)->identifier, "Mail.menuBar.messageMenu.mute");
    EXPECT_EQ(menuItem(MailLanguageTiebreak::markAsRead)->identifier, "Mail.menuBar.messageMenu.markAsRead");
}

TEST(MailLanguagePreference, ReadsPreferredLanguagesAcrossSpellingsScriptsAndRegions) {
    const struct {
        // An exact match wins, with hyphen and underscore treated alike; failing that, a language
        // matches when just one candidate shares its code. So "de-DE" gives de_CH when that is the
        // only German candidate, but "de" gives nothing between de_AT and de_CH. "_" holds no
        // language and matches nothing.
        std::vector<std::string> among;
        std::vector<std::string> preferred;
        std::optional<std::string> answer;
    } cases[] = {
        {{"en", "en_GB"}, {"en-GB"}, "en_GB"},
        {{"zh_Hans", "zh_TW"}, {"zh-Hant-TW"}, "zh_TW"},        // language and region without the script
        {{"zh_Hans", "zh_Hant"}, {"zh-Hant-TW"}, std::nullopt}, // two Chinese candidates: no guess
        {{"de", "zh_Hant"}, {"zh-Hant-TW"}, "zh_Hant"},         // the only Chinese candidate
        {{"de", "no"}, {"nb-NO"}, "no"},
        {{"de", "no"}, {"nn"}, "no"},
        {{"de_AT", "de_CH"}, {"de"}, std::nullopt},
        {{"de_CH", "fr"}, {"de-DE"}, "de_CH"},
        {{"en", "fr"}, {"es", "fr-CA"}, "fr"}, // a later preference answers when earlier ones do not
        {{"en", "fr"}, {}, std::nullopt},
        {{"en"}, {"_"}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailLanguage::preference(testCase.among, testCase.preferred), testCase.answer)
            << testCase.preferred.size();
    }
}

TEST(MailLanguageMailsChoice, TakesThePlatformChoiceOnlyForACandidateOfAPreferredLanguage) {
    // The platform chooses from this full set, not from the candidates, because a language outside
    // the candidates may win. With "de" preferred it picks German, and the answer is empty when
    // only English ones are candidates.
    const std::set<std::string> all{"de",    "en",    "en_GB",   "no",     "pt_BR",
                                    "pt_PT", "zh_HK", "zh_Hans", "zh_Hant"};
    const struct {
        std::vector<std::string> among;
        // For "gsw" the platform falls back to German, but its code de is not among the preferred
        // languages, so the choice is dropped. Adding "de" to the list makes the same choice
        // acceptable.
        std::vector<std::string> preferred;
        std::optional<std::string> answer;
    } cases[] = {
        {{"en", "en_GB"}, {"en-GB"}, "en_GB"},
        {{"en", "en_GB"}, {}, std::nullopt},
        {{"en", "en_GB"}, {"de"}, std::nullopt}, // the choice is no candidate
        {{"zh_Hans", "zh_Hant"}, {"zh-Hant-TW"}, "zh_Hant"},
        {{"de", "no"}, {"nb-NO"}, "no"},
        {{"de", "en"}, {"gsw"}, std::nullopt}, // chosen German speaks no preferred language
        {{"de", "en"}, {"gsw", "de"}, "de"},
    };
    for (const auto& testCase : cases) {
        // The label checks for an empty list first, since front() on an empty vector is undefined.
        EXPECT_EQ(MailLanguage::mailsChoice(testCase.among, all, testCase.preferred), testCase.answer)
            << (testCase.preferred.empty() ? "" : testCase.preferred.front());
    }
}

TEST(MailLanguageCode, IsTheLanguagePartWithNorwegianAsNo) {
    // Leading separators are skipped, so "_pt" gives pt. Text without any language part comes back
    // unchanged, as "-_" and the empty name show. nb and nn both become no, which lets them meet a
    // candidate named no.
    const struct {
        std::string name;
        std::string code;
    } cases[] = {
        {"en_GB", "en"}, {"zh-Hant-TW", "zh"}, {"nb", "no"}, {"nn-NO", "no"},
        {"no", "no"},    {"_pt", "pt"},        {"", ""},     {"-_", "-_"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailLanguage::languageCode(testCase.name), testCase.code) << testCase.name;
    }
}

} // namespace
} // namespace kestrova
