#pragma once

// What the help overlay needs of its window: a card built from a sheet and measured, then laid
// out and shown at a frame, and taken away again.

#include "app/help/HelpLayout.hpp"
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

    bool operator==(const HelpCardParts&) const = default;
};

class HelpWindowView {
public:
    static constexpr std::string_view hint = "Press any key to close";
    static constexpr std::string_view noShortcuts = "No shortcuts";

    virtual ~HelpWindowView() = default;

    virtual bool isVisible() const = 0;
    /// Builds a new card with the title, the columns of sections (or "No shortcuts" when there
    /// are none) and the hint, and answers the sizes of its parts.
    virtual HelpCardParts build(const std::string& title,
                                const std::vector<std::vector<HelpSection>>& columns) = 0;
    /// Lays the card out, puts the window at `frame` at full alpha and brings it in front without
    /// activating the application or taking the keyboard.
    virtual void present(const HelpLayout::Card& card, const platform::AXRect& frame) = 0;
    /// Orders the window out and drops the card.
    virtual void orderOut() = 0;
};

} // namespace kestrova
