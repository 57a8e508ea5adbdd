#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova {

/// What matching needs of one character (grapheme cluster): its matching fold, the fold's code
/// and the classes that decide its bonus. Folding goes through several Unicode conversions, so
/// each thread keeps the characters it has met (ASCII in a table shared by all).
struct FoldedCharacter {
    std::string folded;
    /// `FuzzyText::code` of `folded`.
    std::uint64_t code = 0;
    bool letter = false;
    bool number = false;
    bool lowercase = false;
    bool uppercase = false;

    /// The character's entry, made on first use by this thread.
    static FoldedCharacter of(std::string_view character);

    /// The first character's bonus, the highest.
    static constexpr int startBonus = 24;

    /// `startBonus` for the first character; 12 for a letter or number after anything else, for
    /// an uppercase after a lowercase, and where letters and numbers meet; else 0.
    static int bonus(const FoldedCharacter* previous, const FoldedCharacter& current);

    bool alphanumeric() const { return letter || number; }
};

} // namespace kestrova
