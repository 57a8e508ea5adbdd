/*
 * Runs ICU patterns through matchers cached per thread under the pattern's number. Each search
 * first fetches the matcher reset to its text, runs it, and then passes the ICU status to `kept`,
 * which throws the matcher away after a failure. That may destroy the object the search was using,
 * so results are read out before the last `kept` call. Failures surface as no match, or as
 * unchanged text when replacing.
 */
#include "core/support/Regex.hpp"

#include <atomic>
#include <cstdlib>
#include <unordered_map>

namespace kestrova {

namespace {
// Only the uniqueness of each number matters, not its order against other memory, so relaxed
// increments are enough.
std::atomic<uint64_t> patternsMade{0};

/// Making a matcher allocates its stack and buffers, which costs more than most matches, so each
/// thread keeps one per pattern. A pattern that is destroyed leaves its thread's matchers behind;
/// patterns are function-local statics that live as long as the process.
std::unordered_map<uint64_t, std::unique_ptr<icu::RegexMatcher>>& threadMatchers() {
    thread_local std::unordered_map<uint64_t, std::unique_ptr<icu::RegexMatcher>> matchers;
    return matchers;
}
} // namespace

icu::UnicodeString utf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

icu::UnicodeString RegexMatch::group(std::size_t number) const {
    // Group 0, the whole match, is not stored, so group 1 sits at index 0. A number past the last
    // group gives empty text as well.
    if (number == 0 || number > groups.size() || !groups[number - 1]) {
        return {};
    }
    return *groups[number - 1];
}

Regex::Regex(const char* pattern) : id_(patternsMade.fetch_add(1, std::memory_order_relaxed)) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, where, status));
    if (U_FAILURE(status) || !pattern_) {
        std::abort();
    }
}

icu::RegexMatcher* Regex::matcher(const icu::UnicodeString& text) const {
    // A first use inserts an empty slot. If ICU then fails to fill it, the slot stays empty and
    // the next call tries again.
    auto& matcher = threadMatchers()[id_];
    if (matcher) {
        matcher->reset(text);
        return matcher.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to `text` without copying it, so the text must outlive the search. Every
    // search resets the matcher before using it, so an earlier text is not read again.
    matcher.reset(pattern_->matcher(text, status));
    if (U_FAILURE(status)) {
        matcher.reset();
    }
    return matcher.get();
}

bool Regex::kept(UErrorCode status) const {
    if (U_FAILURE(status)) {
        // This destroys the matcher, so a pointer obtained from `matcher` must not be used once
        // this has returned false.
        threadMatchers().erase(id_);
    }
    return U_SUCCESS(status);
}

bool Regex::isFound(const icu::UnicodeString& text) const {
    auto* found = matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    // The search runs to its end before `kept` may drop the matcher; a missing matcher leaves the
    // status a success and the result false.
    const bool result = found && found->find(status);
    return kept(status) && result;
}

bool Regex::matchesWhole(const icu::UnicodeString& text) const {
    auto* found = matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    const bool result = found && found->matches(status);
    return kept(status) && result;
}

std::optional<RegexMatch> Regex::firstMatch(const icu::UnicodeString& text) const {
    auto* found = matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    if (!found || !found->find(status) || !kept(status)) {
        return std::nullopt;
    }
    RegexMatch match;
    match.start = found->start(status);
    match.end = found->end(status);
    for (int32_t group = 1; group <= found->groupCount(); ++group) {
        // ICU reports -1 as the start of a group that took no part. Storing an empty optional
        // keeps later groups at their own index and tells such a group from one that matched empty
        // text.
        const int32_t groupStart = found->start(group, status);
        if (groupStart < 0) {
            match.groups.emplace_back();
        } else {
            match.groups.emplace_back(found->group(group, status));
        }
    }
    if (!kept(status)) {
        return std::nullopt;
    }
    return match;
}

std::optional<std::vector<RegexSpan>> Regex::firstSpans(const icu::UnicodeString& text) const {
    auto* found = matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    if (!found || !found->find(status) || !kept(status)) {
        return std::nullopt;
    }
    std::vector<RegexSpan> spans;
    // Group 0 is the whole match, so the list has one entry more than the pattern has groups, and
    // group n is at index n.
    for (int32_t group = 0; group <= found->groupCount(); ++group) {
        spans.push_back(RegexSpan{found->start(group, status), found->end(group, status)});
    }
    if (!kept(status)) {
        return std::nullopt;
    }
    return spans;
}

icu::UnicodeString Regex::replacingAll(const icu::UnicodeString& text,
                                       const icu::UnicodeString& replacement) const {
    auto* found = matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    if (!found) {
        return text;
    }
    icu::UnicodeString result = found->replaceAll(replacement, status);
    // A failure part way through, such as a template naming a group that does not exist, gives
    // back the original text and not a partial result.
    return kept(status) ? result : text;
}

} // namespace kestrova
