#pragma once

#include <vector>

namespace kestrova {

/// How well a query matched a text, with the matched characters to highlight.
struct FuzzyScore {
    /// Higher is better; at least 10 for a non-empty query, 0 for an empty one.
    int score = 0;
    /// The character position in the text of each query key, ascending.
    std::vector<int> positions;

    bool operator==(const FuzzyScore&) const = default;
};

} // namespace kestrova
