/*
 * Checks the choice of a shipped localization for an ordered list of language preferences. The
 * answer is spelled as in the shipped list, whichever separator the preference used, and is empty
 * when nothing fits.
 */
#include "core/support/PreferredLocalization.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(PreferredLocalizationChoose, AnswersInTheTablesOwnSpelling) {
    const std::vector<std::string> shipped{"Base", "de",    "en",    "en_AU", "en_GB",   "es",     "es_419",
                                           "no",   "pt_BR", "pt_PT", "zh_HK", "zh_Hans", "zh_Hant"};
    // A match need not be literal: "en-IN" takes "en_GB" rather than plain "en", "es-MX" takes
    // "es_419", and "nb-NO" takes "no".
    const struct {
        std::vector<std::string> preferences;
        std::optional<std::string> chosen;
    } cases[] = {
        {{"en-GB"}, "en_GB"},        {{"en_GB"}, "en_GB"},
        {{"en-US"}, "en"},           {{"en-IN"}, "en_GB"},
        {{"zh-Hant-TW"}, "zh_Hant"}, {{"zh-Hans-CN"}, "zh_Hans"},
        {{"zh-HK"}, "zh_HK"},        {{"nb-NO"}, "no"},
        {{"es-MX"}, "es_419"},       {{"fi"}, std::nullopt},
        {{"fi", "de-CH"}, "de"},     {{"en-US", "de"}, "en"}, // the earlier preference wins
        {{"!!", "de"}, "de"}, // a preference that is no language tag is skipped
        {{}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PreferredLocalization::choose(shipped, testCase.preferences), testCase.chosen)
            << (testCase.preferences.empty() ? "" : testCase.preferences.front());
    }
    // "Base" is not a language, so it does not serve as a fallback.
    EXPECT_EQ(PreferredLocalization::choose({"Base"}, {"en"}), std::nullopt);
    EXPECT_EQ(PreferredLocalization::choose({}, {"en"}), std::nullopt);
}

} // namespace
} // namespace kestrova
