#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// The four quote characters that smart quotes put in, each one character.
struct QuoteStyle {
    std::string openDouble;
    std::string closeDouble;
    std::string openSingle;
    std::string closeSingle;

    /// “ ” ‘ ’
    static QuoteStyle english();
    /// The user's own quotes: exactly four entries of one character each, in the order open double,
    /// close double, open single, close single; anything else gives `english`.
    static QuoteStyle userQuotes(const std::optional<std::vector<std::string>>& list);

    bool operator==(const QuoteStyle&) const = default;
};

} // namespace kestrova
