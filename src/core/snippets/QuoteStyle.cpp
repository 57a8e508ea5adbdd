/*
 * Supplies the four smart quote characters, from the user's list if it is usable as a whole,
 * otherwise the English ones.
 */
#include "core/snippets/QuoteStyle.hpp"

#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova {

QuoteStyle QuoteStyle::english() {
    return {"\u201C", "\u201D", "\u2018", "\u2019"};
}

QuoteStyle QuoteStyle::userQuotes(const std::optional<std::vector<std::string>>& list) {
    // The size is tested before the entries, which makes indexes 0 to 3 valid below.
    if (!list || list->size() != 4 || !std::all_of(list->begin(), list->end(), [](const std::string& entry) {
            return text::isSingleCharacter(entry);
        })) {
        return english();
    }
    return {(*list)[0], (*list)[1], (*list)[2], (*list)[3]};
}

} // namespace kestrova
