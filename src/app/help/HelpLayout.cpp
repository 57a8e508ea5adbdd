/*
 * Works out the help overlay's text splitting and geometry in functions that share no state. For
 * the content, keys texts become caps, and sections become columns through partition, which
 * repeats greedySplit with a growing capacity. For the placing, area picks the region, card sizes
 * the parts from their measured sizes within it, and frame centres the finished card on a region.
 * Positions inside a card are relative to the card, while those from frame are relative to the
 * screens' origin.
 */
#include "app/help/HelpLayout.hpp"

#include "app/panels/PanelPlacement.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrova::HelpLayout {

namespace {

/// A body this much larger than its area does not fit; less is rounding.
constexpr double fitTolerance = 0.5;
constexpr double areaShare = 0.9;

bool hasNote(const KeyLabel& label) {
    return label.note().has_value();
}

// Fills each group until the next weight would pass the capacity. A weight above the capacity
// still gets a group of its own, so no index is lost; without weights the result is one empty
// group.
std::vector<std::vector<std::size_t>> greedySplit(const std::vector<std::size_t>& weights,
                                                  std::size_t capacity) {
    std::vector<std::vector<std::size_t>> groups(1);
    std::size_t sum = 0;
    for (std::size_t index = 0; index < weights.size(); ++index) {
        if (sum + weights[index] > capacity && !groups.back().empty()) {
            groups.emplace_back();
            sum = 0;
        }
        groups.back().push_back(index);
        sum += weights[index];
    }
    return groups;
}

} // namespace

// Collects one cap at a time in current: "Cmd+K J" gives "Cmd", "K" with a gap after it, and "J".
// In "Cmd++" the first plus splits, and the second, met while current is empty, becomes a cap
// itself.
std::vector<KeyCap> makeKeyCaps(std::string_view text) {
    std::vector<KeyCap> caps;
    std::string current;
    // Blanks and "+" are single bytes that no multi-byte UTF-8 sequence contains, so bytes will do.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        if (character == ' ') {
            if (!current.empty()) {
                caps.push_back({std::move(current), true});
                current.clear();
            } else if (!caps.empty()) {
                // The cap before this blank is already stored, as with a second blank in a row;
                // blanks before the first cap are dropped.
                caps.back().gapAfter = true;
            }
        } else if (character == '+' && !current.empty() && at + 1 < text.size()) {
            caps.push_back({std::move(current), false});
            current.clear();
        } else {
            current.push_back(character);
        }
    }
    if (!current.empty()) {
        caps.push_back({std::move(current), false});
    }
    if (caps.empty()) {
        caps.push_back({std::string(text), false});
    }
    return caps;
}

std::vector<KeyGroup> makeKeys(const HelpEntry& entry) {
    // Also true for an entry without labels, so the loop below has at least one label to work on.
    if (std::none_of(entry.labels.begin(), entry.labels.end(), hasNote)) {
        return {{makeKeyCaps(entry.keys), std::nullopt}};
    }
    std::vector<KeyGroup> groups;
    for (std::size_t index = 0; index < entry.labels.size(); ++index) {
        const KeyLabel& label = entry.labels[index];
        const bool last = index + 1 == entry.labels.size();
        // The comma is added before splitting, so it lands in the label's last cap: "g i" gives
        // "g" and "i,".
        groups.push_back({makeKeyCaps(last ? label.keys : label.keys + ","), label.note()});
    }
    return groups;
}

std::vector<std::vector<std::size_t>> partition(const std::vector<std::size_t>& weights, std::size_t into) {
    if (weights.empty()) {
        return {};
    }
    if (into <= 1 || weights.size() < 2) {
        std::vector<std::size_t> all(weights.size());
        std::iota(all.begin(), all.end(), std::size_t{0});
        return {all};
    }
    // No run can be lighter than the heaviest single weight, so the search starts there and adds
    // one until the runs are few enough; at the total weight one run holds everything, so it ends.
    // Weights 5, 4, 3, 6 into 2 give four runs at 6, three at 7 and 8, and at 9 the two runs 5, 4
    // and 3, 6.
    std::size_t capacity = *std::max_element(weights.begin(), weights.end());
    std::vector<std::vector<std::size_t>> groups = greedySplit(weights, capacity);
    while (groups.size() > into) {
        groups = greedySplit(weights, ++capacity);
    }
    return groups;
}

std::vector<std::vector<HelpSection>> columns(const std::vector<HelpSection>& sections, std::size_t most) {
    std::vector<HelpSection> filled;
    std::copy_if(sections.begin(), sections.end(), std::back_inserter(filled),
                 [](const HelpSection& section) { return !section.entries.empty(); });
    std::vector<std::size_t> weights;
    std::size_t entries = 0;
    for (const HelpSection& section : filled) {
        // The extra 2 charges each section for more than its rows: three sections of 4 entries
        // weigh 18 together, one of 12 weighs 14.
        weights.push_back(section.entries.size() + 2);
        entries += section.entries.size();
    }
    const std::size_t wanted = std::min(entries > twoColumnEntries ? std::size_t{3} : std::size_t{2}, most);
    std::vector<std::vector<HelpSection>> result;
    for (const std::vector<std::size_t>& run : partition(weights, std::min(wanted, filled.size()))) {
        std::vector<HelpSection>& column = result.emplace_back();
        for (const std::size_t index : run) {
            column.push_back(filled[index]);
        }
    }
    return result;
}

Card card(const platform::AXSize& title, const platform::AXSize& hint, const platform::AXSize& body,
          const platform::AXRect& area) {
    const double titleW = std::ceil(title.width);
    const double titleH = std::ceil(title.height);
    const double hintW = std::ceil(hint.width);
    const double hintH = std::ceil(hint.height);
    // All of the height but the body: a title 20 high and a hint 15 high give 35 + 48 + 32 = 115.
    const double chrome = titleH + hintH + 2 * pad + 2 * blockGap;
    const double width =
        std::min(std::floor(areaShare * area.size.width), std::max({body.width, titleW, hintW}) + 2 * pad);
    const double height = std::min(std::floor(areaShare * area.size.height), body.height + chrome);
    const platform::AXRect bodyArea{{pad, hintH + pad + blockGap}, {width - 2 * pad, height - chrome}};
    Card result{
        .size = {width, height},
        .titleOrigin = {pad, height - pad - titleH},
        .hintOrigin = {std::round((width - hintW) / 2), pad},
        .bodyArea = bodyArea,
        .verticalScroller = body.height > bodyArea.size.height + fitTolerance,
        .horizontalScroller = body.width > bodyArea.size.width + fitTolerance,
        .bodyOrigin = {},
    };
    // A body that scrolls keeps the zero origin. For one that fits, y grows upwards, so its height
    // is taken from the top edge of the body area.
    if (!result.scrolls()) {
        result.bodyOrigin = {std::round((width - body.width) / 2),
                             bodyArea.origin.y + bodyArea.size.height - body.height};
    }
    return result;
}

std::optional<platform::AXRect> area(const std::optional<platform::AXRect>& near,
                                     const std::vector<Screen>& screens,
                                     const std::optional<Screen>& mainScreen) {
    if (!near) {
        return mainScreen ? std::optional(mainScreen->visibleFrame) : std::nullopt;
    }
    const std::optional<Screen> screen = PanelPlacement::screenOf(*near, screens, mainScreen);
    if (!screen) {
        return near;
    }
    const platform::AXRect& visible = screen->visibleFrame;
    const double left = std::max(near->origin.x, visible.origin.x);
    const double bottom = std::max(near->origin.y, visible.origin.y);
    const double right = std::min(near->origin.x + near->size.width, visible.origin.x + visible.size.width);
    const double top = std::min(near->origin.y + near->size.height, visible.origin.y + visible.size.height);
    // Frames that only touch count as sharing nothing, which also keeps the rectangle below from
    // having a zero or negative side.
    if (right <= left || top <= bottom) {
        return visible;
    }
    return platform::AXRect{{left, bottom}, {right - left, top - bottom}};
}

platform::AXRect frame(const platform::AXSize& card, const platform::AXRect& area) {
    return {{std::round(area.origin.x + area.size.width / 2 - card.width / 2),
             std::round(area.origin.y + area.size.height / 2 - card.height / 2)},
            card};
}

} // namespace kestrova::HelpLayout
