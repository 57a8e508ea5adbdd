#pragma once

// What tells an element of the fake Accessibility tree left as it was from one given anew: the
// revision of every element below a root, taken before and after a change.

#include "sim/ax/FakeAX.hpp"

#include <cstdint>
#include <map>
#include <vector>

namespace kestrova::fixtures {

/// The revision of every element reached through "AXChildren" from `root`, by node.
inline std::map<sim::FakeAXNodeId, std::uint64_t> revisionsBelow(sim::FakeAX& fake,
                                                                 const platform::AXElement& root) {
    std::map<sim::FakeAXNodeId, std::uint64_t> revisions;
    std::vector<platform::AXElement> pending{root};
    while (!pending.empty()) {
        const platform::AXElement element = pending.back();
        pending.pop_back();
        const sim::FakeAXNodeId node = fake.nodeOf(element).value_or(0);
        revisions.emplace(node, fake.revision(node));
        const platform::AXValueAnswer children = fake.copyAttributeValue(element, "AXChildren");
        if (const auto* array = children.value ? children.value->as<platform::AXValue::Array>() : nullptr) {
            for (const platform::AXValue& child : *array) {
                pending.push_back(*child.as<platform::AXElement>());
            }
        }
    }
    return revisions;
}

} // namespace kestrova::fixtures
