#pragma once

#include "core/matching/FuzzyText.hpp"
#include "core/snippets/Snippet.hpp"
#include "core/snippets/SnippetLibrary.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/locid.h>
#include <vector>

namespace kestrova {

/// The sections of the snippet picker; the raw values are the headings.
enum class SnippetSection { recent, snippets };

template <> struct RawValues<SnippetSection> {
    static constexpr std::array table{
        RawValue{SnippetSection::recent, "Recent"},
        RawValue{SnippetSection::snippets, "Snippets"},
    };
};

/// One row of the snippet picker.
struct SnippetRow {
    Snippet snippet;
    SnippetSection section = SnippetSection::snippets;
    /// Character positions in the name that matched the query.
    std::vector<int> highlights;
    /// The body around the query, for a snippet found by its body only.
    std::optional<std::string> excerpt;

    bool operator==(const SnippetRow&) const = default;
};

/// The snippet picker's model: the snippets that can be inserted, ranked for what the user types.
/// Names and bodies are folded once, when the picker is built, so each keystroke only compares.
class SnippetPicker {
public:
    /// How a snippet matched, better ones higher.
    enum class Quality {
        /// Only the body holds the query.
        text = 0,
        /// The query's letters occur in the name in order.
        letters = 1,
        /// A word of the name starts with the query.
        wordStart = 2,
        /// The name starts with the query.
        prefix = 3,
    };

    static constexpr std::size_t recentCount = 3;

    /// Offers the insertable snippets of the library in name order; the recent ids, newest first,
    /// are kept as given.
    SnippetPicker(const SnippetLibrary& library, std::vector<std::string> recent, const icu::Locale& locale);

    const std::vector<Snippet>& snippets() const { return snippets_; }
    const std::vector<std::string>& recent() const { return recent_; }
    /// No snippet can be inserted.
    bool isEmpty() const { return snippets_.empty(); }

    /// Matches for a query with searchable characters; otherwise the recent snippets, then every
    /// other one in name order.
    std::vector<SnippetRow> rows(std::string_view query) const;
    /// The matching snippets, best first: names by quality and score, then bodies; ties keep name
    /// order. A query without searchable characters lists every snippet.
    std::vector<SnippetRow> matches(std::string_view query) const;

    /// How a name that fuzzily matches the query matched it.
    static Quality quality(std::string_view query, std::string_view name);
    /// The body around the query's first occurrence, 30 characters either side, on one line;
    /// "…" marks where the window cuts the body. Nothing when the body lacks the query.
    static std::optional<std::string> excerpt(std::string_view query, std::string_view body);

private:
    /// A body segmented and folded once: each character's fold as a `FuzzyText` code, and where
    /// each character starts in the body, with the body's length last.
    struct PreparedBody {
        std::vector<std::uint64_t> codes;
        std::vector<std::size_t> starts;
    };
    struct FoldedQuery {
        std::vector<std::string> folded;
        std::vector<std::uint64_t> codes;
    };

    static PreparedBody prepare(std::string_view body);
    static FoldedQuery foldedTrimmed(std::string_view query);
    static Quality quality(const FoldedQuery& query, const FuzzyText& name);
    static std::optional<std::string> excerpt(const FoldedQuery& query, std::string_view body,
                                              const PreparedBody& prepared);

    std::vector<Snippet> snippets_;
    std::vector<std::string> recent_;
    std::vector<FuzzyText> names_;
    std::vector<PreparedBody> bodies_;
};

} // namespace kestrova
