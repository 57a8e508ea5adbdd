/*
 * Identifies Mail's language by elimination. The live Archive title selects every language that
 * uses that text, then further live menu titles narrow the candidates while their telling texts
 * still differ. If several remain, the user's preferred languages decide: first through the
 * localisation Mail would pick among all its languages, then by matching names directly. The
 * outcome carries either the strings of the chosen language, looked up together with the remaining
 * candidates, or a reason why the language stays unknown.
 */
#include "core/commands/MailLanguage.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/mail/MailTitle.hpp"
#include "core/support/PreferredLocalization.hpp"

#include <algorithm>

namespace kestrova {

namespace {

// Empty pieces are dropped, so doubled or trailing separators do no harm: "zh-Hant-TW" gives "zh",
// "Hant" and "TW", and "en_" gives just "en".
std::vector<std::string> pieces(std::string_view text, std::string_view separators) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        // When no separator is left, find_first_of returns npos; capping it at the text's size
        // makes the last piece end there, and the next start then lies past the end and stops the
        // loop.
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        if (end > start) {
            result.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

std::string withNorwegianAsNo(std::string language) {
    return language == "nb" || language == "nn" ? "no" : language;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::ranges::find(list, value) != list.end();
}

// The texts by which a language can be told from another.
std::map<MailString, std::string> distinguishingTexts(const MailStringTables& tables,
                                                      const std::string& language) {
    // Works on a copy, so erasing entries leaves the tables as they are.
    std::map<MailString, std::string> texts = tables.strings(language).values;
    std::erase_if(texts, [](const auto& entry) { return !tellsLanguageApart(entry.first); });
    return texts;
}

// Comparing each candidate with the first is enough, since equality carries over between the
// others. Lists of none or one count as alike, which also keeps front() away from an empty list.
bool allAlike(const MailStringTables& tables, const std::vector<std::string>& candidates) {
    if (candidates.size() < 2) {
        return true;
    }
    const auto first = distinguishingTexts(tables, candidates.front());
    return std::all_of(candidates.begin() + 1, candidates.end(), [&](const std::string& candidate) {
        return distinguishingTexts(tables, candidate) == first;
    });
}

// Expects archiveTitle to be normalised already, as only the table's side is normalised here.
std::vector<std::string> candidatesFor(const std::string& archiveTitle, const MailStringTables& tables) {
    std::vector<std::string> candidates;
    for (const std::string& language : tables.languages()) {
        const auto text = tables.value(MailString::archive, language);
        if (text && MailTitle::normalize(*text) == archiveTitle) {
            candidates.push_back(language);
        }
    }
    return candidates; // ascending: the set of languages is sorted
}

// Keeps the candidates whose own strings match the tie-break's live title, when any do.
void applyTiebreak(MailLanguageTiebreak tiebreak, const MailLanguage::TiebreakTitleReader& liveTitle,
                   const MailStringTables& tables, std::vector<std::string>& candidates) {
    const std::optional<std::string> title = liveTitle ? liveTitle(tiebreak) : std::nullopt;
    if (!title) {
        return;
    }
    std::vector<std::string> passing;
    std::ranges::copy_if(candidates, std::back_inserter(passing), [&](const std::string& candidate) {
        return tables.strings(candidate).matchesAny(*title, strings(tiebreak));
    });
    // A title that fits no candidate is ignored rather than emptying the list; calibrate relies on
    // at least one candidate remaining when it calls front().
    if (!passing.empty()) {
        candidates = std::move(passing);
    }
}

} // namespace

std::optional<MailStrings> MailLanguageCalibration::strings() const {
    if (const auto* known = std::get_if<Known>(&value)) {
        return known->strings;
    }
    return std::nullopt;
}

// The lists are static, so the returned reference stays valid after the call.
const std::vector<MailString>& strings(MailLanguageTiebreak tiebreak) {
    static const std::vector<MailString> mute{MailString::mute, MailString::muteNibTitle, MailString::unmute};
    static const std::vector<MailString> markAsRead{MailString::markRead, MailString::markUnread};
    return tiebreak == MailLanguageTiebreak::mute ? mute : markAsRead;
}

std::optional<MailMenuItemSpec> menuItem(MailLanguageTiebreak tiebreak) {
    return spec(tiebreak == MailLanguageTiebreak::mute ? Command::toggleMute : Command::markRead).menuItem;
}

namespace MailLanguage {

MailLanguageCalibration calibrate(std::optional<std::string_view> archiveTitle,
                                  const TiebreakTitleReader& liveTitle, const MailStringTables& tables,
                                  const std::vector<std::string>& preferredLanguages) {
    const std::string title = archiveTitle ? MailTitle::normalize(*archiveTitle) : std::string();
    // A missing title and one that normalises to nothing end the same way.
    if (title.empty()) {
        return MailLanguageCalibration::unknown(std::string(archiveTitleUnreadable));
    }
    std::vector<std::string> candidates = candidatesFor(title, tables);
    if (candidates.empty()) {
        return MailLanguageCalibration::unknown(std::string(archiveTitleNotInStrings));
    }
    for (const MailLanguageTiebreak tiebreak : allCases<MailLanguageTiebreak>()) {
        // Checked again on each round, because the previous title may have left candidates that no
        // longer differ, and then another live read would gain nothing.
        if (!allAlike(tables, candidates)) {
            applyTiebreak(tiebreak, liveTitle, tables, candidates);
        }
    }
    // Mail's own choice goes first since it weighs all languages, not just the candidates;
    // matching by name is the fallback.
    std::optional<std::string> chosen = mailsChoice(candidates, tables.languages(), preferredLanguages);
    if (!chosen) {
        chosen = preference(candidates, preferredLanguages);
    }
    // Without a choice, candidates that differ in telling texts cannot be settled. If they are
    // alike, any of them serves, and the first in ascending order is taken below.
    if (!chosen && !allAlike(tables, candidates)) {
        return MailLanguageCalibration::unknown(std::string(ambiguous));
    }
    const std::string language = chosen.value_or(candidates.front());
    std::vector<std::string> alongside;
    std::ranges::copy_if(candidates, std::back_inserter(alongside),
                         [&language](const std::string& candidate) { return candidate != language; });
    return MailLanguageCalibration::known(tables.strings(language, alongside));
}

std::string languageCode(std::string_view name) {
    const std::vector<std::string> parts = pieces(name, "-_");
    // A name without any piece, such as an empty one, is used as it stands. "nb_NO" is cut to "nb"
    // and becomes "no".
    return withNorwegianAsNo(parts.empty() ? std::string(name) : parts.front());
}

std::optional<std::string> mailsChoice(const std::vector<std::string>& among,
                                       const std::set<std::string>& all,
                                       const std::vector<std::string>& preferredLanguages) {
    if (preferredLanguages.empty()) {
        return std::nullopt;
    }
    const std::optional<std::string> choice =
        PreferredLocalization::choose(std::vector<std::string>(all.begin(), all.end()), preferredLanguages);
    // A choice outside the candidates contradicts the live titles, so it is not used.
    if (!choice || !contains(among, *choice)) {
        return std::nullopt;
    }
    const std::string code = languageCode(*choice);
    // The choice may be a mere default that no preference asked for. If it is "en" and the only
    // preference is "ja", it is rejected; "no" passes for "nb-NO", as both reduce to "no".
    const bool spokenByPreference =
        std::ranges::any_of(preferredLanguages, [&code](const std::string& preferred) {
            return languageCode(preferred) == code;
        });
    return spokenByPreference ? choice : std::nullopt;
}

std::optional<std::string> preference(const std::vector<std::string>& among,
                                      const std::vector<std::string>& preferredLanguages) {
    // Every way of matching is tried for one preferred language before the next gets a turn, so a
    // loose match of the first beats an exact match of the second.
    for (const std::string& preferred : preferredLanguages) {
        std::string name = preferred;
        // Candidates are compared in underscore form, so "pt-BR" is looked up as "pt_BR".
        std::ranges::replace(name, '-', '_');
        if (contains(among, name)) {
            return name;
        }
        const std::vector<std::string> parts = pieces(name, "_");
        // Three pieces are read as language, script and region: "zh_Hant_TW" is retried as
        // "zh_TW".
        if (parts.size() == 3) {
            const std::string withoutScript = parts[0] + "_" + parts[2];
            if (contains(among, withoutScript)) {
                return withoutScript;
            }
        }
        const std::string language = withNorwegianAsNo(parts.empty() ? name : parts.front());
        if (contains(among, language)) {
            return language;
        }
        // The trailing underscore keeps a longer code that merely begins with the same letters
        // from matching.
        const std::string regional = language + "_";
        std::vector<std::string> sameLanguage;
        std::ranges::copy_if(
            among, std::back_inserter(sameLanguage),
            [&regional](const std::string& candidate) { return candidate.starts_with(regional); });
        // For "pt", a lone "pt_BR" is accepted, but "pt_BR" beside "pt_PT" leaves the region open,
        // so the next preferred language is tried.
        if (sameLanguage.size() == 1) {
            return sameLanguage.front();
        }
    }
    return std::nullopt;
}

} // namespace MailLanguage

} // namespace kestrova
