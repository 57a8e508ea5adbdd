/*
 * Picks the listed localisation closest to the user's languages. Names are parsed into ICU
 * locales, the matcher works on those, and the index it answers leads back to the name as the
 * caller spelled it.
 */
#include "core/support/PreferredLocalization.hpp"

#include <algorithm>
#include <unicode/localematcher.h>
#include <unicode/locid.h>

namespace kestrova::PreferredLocalization {

namespace {

std::optional<icu::Locale> localeOf(const std::string& name) {
    std::string tag = name;
    std::ranges::replace(tag, '_', '-');
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus() || tag.empty()) {
        return std::nullopt;
    }
    return locale;
}

} // namespace

std::optional<std::string> choose(const std::vector<std::string>& localizations,
                                  const std::vector<std::string>& preferences) {
    std::vector<icu::Locale> supported;
    // Filled in step with `supported`, so that a matcher index fits both lists even after
    // unreadable names were skipped. The pointers refer to the caller's strings.
    std::vector<const std::string*> supportedNames;
    for (const std::string& name : localizations) {
        if (auto locale = localeOf(name)) {
            supported.push_back(*locale);
            supportedNames.push_back(&name);
        }
    }
    std::vector<icu::Locale> desired;
    for (const std::string& name : preferences) {
        if (auto locale = localeOf(name)) {
            desired.push_back(*locale);
        }
    }
    if (supported.empty() || desired.empty()) {
        return std::nullopt;
    }

    UErrorCode status = U_ZERO_ERROR;
    // Without `setNoDefaultLocale` the matcher would answer with a default locale when nothing is
    // close; with it, the supported index is then -1.
    const icu::LocaleMatcher matcher = icu::LocaleMatcher::Builder()
                                           .setSupportedLocales(supported.begin(), supported.end())
                                           .setNoDefaultLocale()
                                           .build(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    icu::Locale::RangeIterator<std::vector<icu::Locale>::const_iterator> desiredLocales(desired.cbegin(),
                                                                                        desired.cend());
    const icu::LocaleMatcher::Result result = matcher.getBestMatchResult(desiredLocales, status);
    const int32_t index = result.getSupportedIndex();
    if (U_FAILURE(status) || index < 0 || static_cast<std::size_t>(index) >= supportedNames.size()) {
        return std::nullopt;
    }
    // A name listed as "en_GB" comes back as "en_GB", not as the "en-GB" that was parsed.
    return *supportedNames[static_cast<std::size_t>(index)];
}

} // namespace kestrova::PreferredLocalization
