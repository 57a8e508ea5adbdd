#pragma once

// How the help overlay lays out a help sheet: its columns, the key caps of each entry and the
// card's size and parts over an area. Points, origin at the bottom left.

#include "app/ports/Screens.hpp"
#include "core/keymap/HelpSheet.hpp"
#include "platform/ax/AXValue.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::HelpLayout {

/// Margin around the card's content.
inline constexpr double pad = 24;
/// Between the title, the body and the hint.
inline constexpr double blockGap = 16;
inline constexpr double columnGap = 40;
/// Between the sections of a column.
inline constexpr double sectionGap = 18;
/// Between the rows of a section.
inline constexpr double rowGap = 7;
/// Between a section's title and its first row.
inline constexpr double titleGap = 10;
/// Between the keys and the description of a row.
inline constexpr double keyDescGap = 14;
/// Between key caps of one key, and after a cap that a blank follows.
inline constexpr double capGap = 3;
inline constexpr double blankGap = 8;
/// Between a label's caps and its note, and between labels.
inline constexpr double labelGap = 5;
/// Above this many entries in all the sheet takes three columns, else two.
inline constexpr std::size_t twoColumnEntries = 30;

/// One key cap; a blank followed it in the keys text.
struct KeyCap {
    std::string text;
    bool gapAfter = false;

    bool operator==(const KeyCap&) const = default;
};

/// The caps of one key label, and the note shown after them in parentheses.
struct KeyGroup {
    std::vector<KeyCap> caps;
    std::optional<std::string> note;

    bool operator==(const KeyGroup&) const = default;
};

/// The caps of a keys text: blanks and "+" between keys split it; a "+" ending the text is a key
/// of its own and stays; a text that gives no cap is one cap.
std::vector<KeyCap> makeKeyCaps(std::string_view text);
/// The caps of an entry: its keys text as caps when no label has a note, else each label's caps
/// (all but the last ending in ",") with its note.
std::vector<KeyGroup> makeKeys(const HelpEntry& entry);
/// Splits `weights`, in order, into at most `into` runs of indices, the heaviest run as light as
/// possible and earlier runs filled first; it may give fewer runs.
std::vector<std::vector<std::size_t>> partition(const std::vector<std::size_t>& weights, std::size_t into);
/// The sections that have entries, split into two or three balanced columns, and never more than
/// `most`.
std::vector<std::vector<HelpSection>> columns(const std::vector<HelpSection>& sections, std::size_t most = 3);
/// The area the card is centred on and fits in: `near` (Mail's window) within the visible frame of
/// the first screen it lies on, or the whole of that frame when they share nothing; the main
/// screen's visible frame without `near` or a screen under it. Nothing without any screen or frame.
std::optional<platform::AXRect> area(const std::optional<platform::AXRect>& near,
                                     const std::vector<Screen>& screens,
                                     const std::optional<Screen>& mainScreen);

/// Where the parts of a card go, within the card.
struct Card {
    platform::AXSize size;
    platform::AXPoint titleOrigin;
    platform::AXPoint hintOrigin;
    /// Where the body shows; a body that does not fit scrolls there.
    platform::AXRect bodyArea;
    bool verticalScroller = false;
    bool horizontalScroller = false;
    /// Where a body that fits sits: at the top of the body area, centred.
    platform::AXPoint bodyOrigin;

    bool scrolls() const { return verticalScroller || horizontalScroller; }
    bool operator==(const Card&) const = default;
};

/// The card for a title, a hint and a body of these fitting sizes over `area`: at most 90 % of
/// the area each way.
Card card(const platform::AXSize& title, const platform::AXSize& hint, const platform::AXSize& body,
          const platform::AXRect& area);
/// The window's frame: the card centred on the area, whole points.
platform::AXRect frame(const platform::AXSize& card, const platform::AXRect& area);

} // namespace kestrova::HelpLayout
