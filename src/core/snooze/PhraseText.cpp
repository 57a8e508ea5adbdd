/*
 * Reads the phrase once on construction, settling in one pass whether it is plain and which word
 * bits it holds; the later queries only look at those results.
 */
#include "core/snooze/PhraseText.hpp"

namespace kestrova {

namespace {
bool isWordUnit(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'0' && unit <= u'9') || unit == u'_';
}
} // namespace

PhraseText::PhraseText(icu::UnicodeString text) : text_(std::move(text)) {
    const auto units = view();
    std::size_t wordStart = 0;
    // Goes one step past the end, where an assumed space closes a word that reaches the end of the
    // text.
    for (std::size_t index = 0; index <= units.size(); ++index) {
        const char16_t unit = index < units.size() ? units[index] : u' ';
        if (unit < u' ' || unit > u'~') {
            plain_ = false;
            wordBits_ = 0;
            return;
        }
        if (!isWordUnit(unit)) {
            if (index > wordStart) {
                wordBits_ |= wordBit(units[wordStart], index - wordStart);
            }
            wordStart = index + 1;
        }
    }
}

uint64_t PhraseText::wordBit(char16_t first, std::size_t length) {
    constexpr uint64_t spread = 7;
    // "at" gives (97 + 2 * 7) % 64 = 47; other words can share that bit, so a set bit is only a
    // hint.
    return uint64_t{1} << ((first + length * spread) % 64);
}

icu::UnicodeString PhraseText::at(RegexSpan span) const {
    if (span.start < 0 || span.end < span.start || span.end > text_.length()) {
        return {};
    }
    return {false, text_.getBuffer() + span.start, span.end - span.start};
}

} // namespace kestrova
