#include "core/support/Regex.hpp"

#include <cstdlib>

namespace kestrova {

icu::UnicodeString utf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

icu::UnicodeString RegexMatch::group(std::size_t number) const {
    if (number == 0 || number > groups.size() || !groups[number - 1]) {
        return {};
    }
    return *groups[number - 1];
}

Regex::Regex(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, where, status));
    if (U_FAILURE(status) || !pattern_) {
        std::abort();
    }
}

std::unique_ptr<icu::RegexMatcher> Regex::matcher(const icu::UnicodeString& text) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> result(pattern_->matcher(text, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return result;
}

bool Regex::isFound(const icu::UnicodeString& text) const {
    const auto found = matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    return found && found->find(status) && U_SUCCESS(status);
}

bool Regex::matchesWhole(const icu::UnicodeString& text) const {
    const auto found = matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    return found && found->matches(status) && U_SUCCESS(status);
}

std::optional<RegexMatch> Regex::firstMatch(const icu::UnicodeString& text) const {
    const auto found = matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    if (!found || !found->find(status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    RegexMatch match;
    match.start = found->start(status);
    match.end = found->end(status);
    for (int32_t group = 1; group <= found->groupCount(); ++group) {
        const int32_t groupStart = found->start(group, status);
        if (groupStart < 0) {
            match.groups.emplace_back();
        } else {
            match.groups.emplace_back(found->group(group, status));
        }
    }
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return match;
}

icu::UnicodeString Regex::replacingAll(const icu::UnicodeString& text,
                                       const icu::UnicodeString& replacement) const {
    const auto found = matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    if (!found) {
        return text;
    }
    icu::UnicodeString result = found->replaceAll(replacement, status);
    return U_FAILURE(status) ? text : result;
}

} // namespace kestrova
