/*
 * Searches a subtree breadth first with a queue of elements and their depths, so nearer elements
 * are visited before deeper ones. Each turn checks the allowance and the budget, reads the
 * attributes, asks the visit, and queues the children if told to descend. The simpler entry point
 * runs the same search and folds its other endings and failures into nothing.
 */
#include "engine/accessibility/AXSearch.hpp"

#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"

#include <deque>
#include <optional>
#include <utility>

namespace kestrova::AX {

namespace {

/// The element's attributes, or nothing when it is passed over.
std::optional<AXAttributes> read(platform::Accessibility& ax, const platform::AXElement& element,
                                 const SearchLimits& limits) {
    try {
        return attributes(ax, element, limits.attributes);
    } catch (const AXFailure& failure) {
        // An element that has gone away since it was queued is passed over even when failed reads
        // are set to throw.
        if (limits.failedReadThrows && failure.code != platform::AXErrorCode::invalidUIElement) {
            throw;
        }
        return std::nullopt;
    }
}

} // namespace

SearchResult search(platform::Accessibility& ax, const platform::AXElement& root, const SearchLimits& limits,
                    const SearchVisit& visit) {
    std::deque<std::pair<platform::AXElement, int>> queue{{root, 0}};
    for (std::size_t taken = 0; !queue.empty(); ++taken) {
        // Elements passed over count towards the allowance too. An allowance of 0 times out before
        // the root is read.
        if (taken >= limits.maxElements || !applyBudget(ax, queue.front().first, limits.budget)) {
            return SearchTimedOut{};
        }
        // Moved into a local pair first, so the element outlives its queue entry.
        const auto [element, depth] = std::move(queue.front());
        queue.pop_front();
        const std::optional<AXAttributes> facts = read(ax, element, limits);
        if (!facts) {
            continue;
        }
        const SearchStep step = visit(element, depth, *facts);
        if (step == SearchStep::found) {
            return SearchFound{element};
        }
        if (step == SearchStep::passOver || depth >= limits.maxDepth) {
            continue;
        }
        // The attribute read and the visit have used up time, so the time-out set earlier may
        // exceed what is left.
        if (limits.timesChildren && !applyBudget(ax, element, limits.budget)) {
            return SearchTimedOut{};
        }
        for (platform::AXElement& child : children(ax, element, limits.maxChildren, false)) {
            // One entry beyond the allowance is enough to tell that the search will be cut off.
            if (taken + 1 + queue.size() > limits.maxElements) {
                // With an allowance of 10 and the fourth element in hand (taken is 3), the queue
                // may grow to 7. That is one more than can be read, so unless the search ends
                // sooner it reports a time-out, not exhaustion.
                break;
            }
            queue.emplace_back(std::move(child), depth + 1);
        }
    }
    return SearchExhausted{};
}

std::optional<platform::AXElement> find(platform::Accessibility& ax, const platform::AXElement& root,
                                        const SearchLimits& limits, const SearchVisit& visit) {
    try {
        const SearchResult result = search(ax, root, limits, visit);
        const auto* found = std::get_if<SearchFound>(&result);
        return found ? std::optional(found->element) : std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

} // namespace kestrova::AX
