// The hand-written scans of the snooze patterns over any printable ASCII text: each finds the same
// match, with the same groups, as its regular expression, and replaces as it does.

#include "FuzzCheck.hpp"
#include "core/snooze/SnoozePatterns.hpp"
#include "core/snooze/SnoozeShorthand.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    icu::UnicodeString text;
    for (std::size_t index = 0; index < size; ++index) {
        // Printable ASCII only: other text goes to the expressions themselves.
        const auto byte = static_cast<char16_t>(bytes[index]);
        text.append(byte >= u' ' && byte <= u'~' ? byte
                                                 : static_cast<char16_t>(u' ' + byte % (u'~' - u' ' + 1)));
    }
    const PhraseText phrase(text);
    auto patterns = SnoozePatterns::shared().all();
    patterns.push_back(&SnoozeShorthand::pattern());
    for (const auto* pattern : patterns) {
        const auto spans = pattern->regex().firstSpans(text);
        const auto match = pattern->firstMatch(phrase);
        fuzz::require(match.has_value() == spans.has_value(),
                      "a scan and its expression disagree on a match");
        if (!spans) {
            continue;
        }
        fuzz::require(match->whole == spans->front(), "a scan's match lies elsewhere than its expression's");
        for (std::size_t group = 1; group < spans->size(); ++group) {
            fuzz::require(match->groups[group - 1] == (*spans)[group], "a scan's group lies elsewhere");
        }
        const auto replaced = pattern->replacingAll(phrase, u"<>");
        fuzz::require(replaced && replaced->text() == pattern->regex().replacingAll(text, u"<>"),
                      "a scan replaces otherwise than its expression");
    }
    return 0;
}
