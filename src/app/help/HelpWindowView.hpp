#pragma once

// What the help overlay needs of its window: a card built from a sheet and measured, then laid
// out and shown at a frame, and taken away again.

#include "app/help/HelpLayout.hpp"
#include "app/help/HelpScroll.hpp"
#include "core/keymap/HelpSheet.hpp"
#include "platform/ax/AXValue.hpp"

#include <string>
#include <vector>

namespace kestrova {

/// The fitting sizes of a new card's parts.
struct HelpCardParts {
    platform::AXSize title;
    platform::AXSize hint;
    /// The columns, or the "No shortcuts" label without any.
    platform::AXSize body;
    /// The hint of a card whose body scrolls.
    platform::AXSize scrollHint;

    bool operator==(const HelpCardParts&) const = default;
};

class HelpWindowView {
public:
    static constexpr std::string_view hint = "Press any key to close";
    /// Under a body cut to its area: it tells that more is there and how to reach it.
    static constexpr std::string_view scrollHint =
        "Scroll with ↓ ↑ Space and the Page keys · Press any other key to close";
    static constexpr std::string_view noShortcuts = "No shortcuts";

    virtual ~HelpWindowView() = default;

    virtual bool isVisible() const = 0;
    /// Builds a new card with the title, the columns of sections (or "No shortcuts" when there
    /// are none) and the hint, and answers the sizes of its parts, each hint's.
    virtual HelpCardParts build(const std::string& title,
                                const std::vector<std::vector<HelpSection>>& columns) = 0;
    /// Lays the card out, puts the window at `frame` at full alpha and brings it in front without
    /// activating the application or taking the keyboard. A card that scrolls shows the scroll
    /// hint, and marks the edges of its body beyond which more lies.
    virtual void present(const HelpLayout::Card& card, const platform::AXRect& frame) = 0;
    /// Scrolls the body of a card that scrolls: downward, or sideways where it cannot go down.
    virtual void scroll(HelpScroll scroll) = 0;
    /// Orders the window out and drops the card.
    virtual void orderOut() = 0;
};

} // namespace kestrova
