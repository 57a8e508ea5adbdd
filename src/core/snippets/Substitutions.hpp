#pragma once

#include "core/snippets/QuoteStyle.hpp"

namespace kestrova {

/// Mail's typing substitutions that an insertion copies.
struct Substitutions {
    /// Straight quotes become curly ones.
    bool smartQuotes = false;
    /// Two hyphens become an em dash.
    bool smartDashes = false;
    QuoteStyle quotes = QuoteStyle::english();

    static Substitutions off() { return {}; }

    bool operator==(const Substitutions&) const = default;
};

} // namespace kestrova
