#include "core/snooze/PhraseText.hpp"

#include <algorithm>

namespace kestrova {

PhraseText::PhraseText(icu::UnicodeString text) : text_(std::move(text)) {
    const auto units = view();
    plain_ =
        std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit >= u' ' && unit <= u'~'; });
}

icu::UnicodeString PhraseText::at(RegexSpan span) const {
    if (span.start < 0 || span.end < span.start || span.end > text_.length()) {
        return {};
    }
    return {false, text_.getBuffer() + span.start, span.end - span.start};
}

} // namespace kestrova
