#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {

/// One element of the window tree as the structure walk read it: roles and identifiers only,
/// never a title, value or description.
struct AXStructureNode {
    /// Absent when it could not be read.
    std::optional<std::string> role;
    /// Absent when the element has none.
    std::optional<std::string> subrole;
    /// Absent when the element has none.
    std::optional<std::string> identifier;
    /// The number of children the element reports, whether or not they were read.
    int childCount = 0;
    /// The children that were read, in the order Mail lists them; may be fewer than `childCount`.
    std::vector<AXStructureNode> children;
    /// The element's attributes could not be read at all; role, subrole and identifier are absent.
    bool readFailed = false;

    /// Without a `childCount` the node reports as many children as it holds.
    explicit AXStructureNode(std::optional<std::string> role = std::nullopt,
                             std::optional<std::string> subrole = std::nullopt,
                             std::optional<std::string> identifier = std::nullopt,
                             std::optional<int> childCount = std::nullopt,
                             std::vector<AXStructureNode> children = {}, bool readFailed = false)
        : role(std::move(role)), subrole(std::move(subrole)), identifier(std::move(identifier)),
          childCount(childCount.value_or(static_cast<int>(children.size()))), children(std::move(children)),
          readFailed(readFailed) {}

    bool operator==(const AXStructureNode&) const = default;
};

} // namespace kestrova
