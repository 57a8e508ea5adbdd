#pragma once

// The one bounded breadth-first search of an Accessibility subtree. It reads each element's
// attributes in one exchange under the budget rule and lets the caller's visit decide; it ends
// within its element allowance and its time whatever the tree holds.

#include "engine/accessibility/AXAttributes.hpp"
#include "engine/accessibility/AXBudget.hpp"
#include "platform/ax/Accessibility.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova::AX {

struct SearchLimits {
    /// The run's time: no element is read once no more than its floor is left, and each call's
    /// messaging time-out is the smaller of the time left and its cap.
    AXBudget budget;
    /// Elements read at the most, the root included.
    std::size_t maxElements = 0;
    /// Children are read down to this depth; the root is depth 0.
    int maxDepth = 0;
    /// Children read from one element.
    int maxChildren = 0;
    /// Read from each element in one exchange and handed to the visit.
    std::vector<std::string> attributes;
    /// A failed read of an element that is still there ends the search with its `AXFailure`;
    /// otherwise every element whose read fails is passed over.
    bool failedReadThrows = false;
    /// The budget rule is applied again before an element's children are read.
    bool timesChildren = false;
};

/// What the visit makes of one element and its attributes.
enum class SearchStep {
    /// The element searched for: the search ends with it.
    found,
    /// Not it, and not below it either.
    passOver,
    /// Not it; its children are searched unless it is at the depth limit.
    descend,
};

using SearchVisit =
    std::function<SearchStep(const platform::AXElement& element, int depth, const AXAttributes& facts)>;

struct SearchFound {
    platform::AXElement element;
    bool operator==(const SearchFound&) const = default;
};
/// Every element down to the depth limit was visited: what was searched for is not there.
struct SearchExhausted {
    bool operator==(const SearchExhausted&) const = default;
};
/// Stopped before the end: the time or the element allowance was spent.
struct SearchTimedOut {
    bool operator==(const SearchTimedOut&) const = default;
};
using SearchResult = std::variant<SearchFound, SearchExhausted, SearchTimedOut>;

/// Searches `root` and the elements below it, level by level, for the one `visit` answers found.
/// Throws `AXFailure` when a children read fails, and when a read fails as `failedReadThrows` says.
[[nodiscard]] SearchResult search(platform::Accessibility& ax, const platform::AXElement& root,
                                  const SearchLimits& limits, const SearchVisit& visit);

/// As `search`, answering only the element found: nothing when it is not there, when the search was
/// cut off, or when a read ended it.
std::optional<platform::AXElement> find(platform::Accessibility& ax, const platform::AXElement& root,
                                        const SearchLimits& limits, const SearchVisit& visit);

} // namespace kestrova::AX
