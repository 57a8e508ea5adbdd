#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// A query's keys with their codes, worked out once per keystroke rather than once per candidate.
struct FuzzyKeys {
    /// The query's characters without white space, each folded as `FuzzyText` folds its characters.
    std::vector<std::string> keys;
    /// `FuzzyText::code` of each key.
    std::vector<std::uint64_t> codes;
    /// The union of the keys' `FuzzyText::signatureBit`s.
    std::uint64_t signature = 0;

    explicit FuzzyKeys(std::vector<std::string> keys);
    /// The keys of what the user typed.
    static FuzzyKeys of(std::string_view query);

    std::size_t count() const { return keys.size(); }
    bool empty() const { return keys.empty(); }
};

} // namespace kestrova
