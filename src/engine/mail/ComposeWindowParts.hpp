#pragma once

// A compose window as read through Accessibility: its header fields, whether a sheet or popover
// covers it, and its editable message bodies. A snapshot: nothing refreshes it, so a window that
// changes afterwards shows up only as a failed read or write of the elements kept here.

#include "engine/accessibility/AXBudget.hpp"
#include "platform/ax/Accessibility.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct ComposeWindowParts {
    /// At most this many children are read of any element.
    static constexpr int maxChildren = 200;
    /// The body search examines at most this many elements ...
    static constexpr std::size_t maxSearchedElements = 400;
    /// ... and looks no deeper below the window than this.
    static constexpr int maxBodyDepth = 8;

    platform::AXElement window;
    std::optional<std::string> role{};
    std::optional<std::string> subrole{};
    /// The window's direct children by identifier; the first in child order holds a shared one.
    std::map<std::string, platform::AXElement> fields{};
    /// A sheet or popover is among the window's direct children.
    bool hasSheet = false;
    /// The editable web areas, in the order the breadth-first search met them.
    std::vector<platform::AXElement> bodies{};

    /// Reads `window` under `budget`; only a window with a Subject field is searched for bodies.
    /// Throws `AXBudget::OutOfTime` or `AXFailure`, never a part of the answer.
    static ComposeWindowParts read(platform::Accessibility& ax, const platform::AXElement& window,
                                   const AXBudget& budget);

    /// Whether `focused` lies in the message: the body or anything inside it, a header field or a
    /// direct child of one. Throws as `read`.
    bool holdsMessageFocus(platform::Accessibility& ax, const platform::AXElement& focused,
                           const AXBudget& budget) const;

    /// The only body, or nothing when there is none or more than one.
    std::optional<platform::AXElement> body() const;
    /// The field with `identifier`, when the window has one.
    std::optional<platform::AXElement> field(const std::string& identifier) const;
};

} // namespace kestrova
