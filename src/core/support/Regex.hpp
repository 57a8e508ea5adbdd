#pragma once

// ICU regular expressions over UTF-16 text. Unlike std::regex, ICU's word boundaries and classes
// know Unicode. Offsets are UTF-16 code units of the text searched.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <vector>

namespace kestrova {

/// UTF-8 text as the UTF-16 text that patterns search; ill-formed bytes become U+FFFD.
icu::UnicodeString utf16(std::string_view text);

/// One match: its range and the text of each capture group, in order (none for a group that took
/// no part).
struct RegexMatch {
    int32_t start = 0;
    int32_t end = 0;
    std::vector<std::optional<icu::UnicodeString>> groups;

    /// The text of capture group `number` (1 is the first), empty when it took no part.
    icu::UnicodeString group(std::size_t number) const;
};

/// Where a match or one of its capture groups lies; `start` is -1 for a group that took no part.
struct RegexSpan {
    int32_t start = -1;
    int32_t end = -1;
    bool operator==(const RegexSpan&) const = default;
};

/// A pattern compiled once, with no options, and shared read-only: keep it in a function-local
/// static. Each thread keeps its own matcher for each pattern (made on first use, reset for every
/// text), so one pattern serves several threads.
class Regex {
public:
    /// A pattern that does not compile is a programming error and stops the process.
    explicit Regex(const char* pattern);

    /// Whether the pattern matches anywhere in `text`.
    bool isFound(const icu::UnicodeString& text) const;
    /// Whether the pattern matches the whole of `text`.
    bool matchesWhole(const icu::UnicodeString& text) const;
    std::optional<RegexMatch> firstMatch(const icu::UnicodeString& text) const;
    /// Where the first match lies, then each of its capture groups, without copying their text.
    std::optional<std::vector<RegexSpan>> firstSpans(const icu::UnicodeString& text) const;
    /// `text` with every match replaced by `replacement`, a template in which "$1" names a group.
    icu::UnicodeString replacingAll(const icu::UnicodeString& text,
                                    const icu::UnicodeString& replacement) const;

private:
    /// This thread's matcher, reset to `text`; none when ICU cannot make one.
    icu::RegexMatcher* matcher(const icu::UnicodeString& text) const;
    /// Whether `status` is a success; drops this thread's matcher after a failure, so that the next
    /// call starts from a fresh one.
    bool kept(UErrorCode status) const;

    std::unique_ptr<icu::RegexPattern> pattern_;
    /// Names this pattern among the thread's matchers; never reused, unlike an address.
    uint64_t id_;
};

} // namespace kestrova
