#pragma once

#include "app/help/HelpWindowView.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// A help window that keeps what it was asked to show and measures the parts as `parts`, or, with
/// `columnWidth` set, the body as that wide a column times the columns it was given.
class FakeHelpWindow final : public HelpWindowView {
public:
    HelpCardParts parts{{150, 20}, {130, 14}, {400, 300}, {380, 14}};
    double columnWidth = 0;
    bool visible = false;
    std::string title;
    std::vector<std::vector<HelpSection>> columns;
    std::optional<HelpLayout::Card> card;
    std::optional<platform::AXRect> frame;
    int builds = 0;
    std::vector<HelpScroll> scrolls;

    bool isVisible() const override { return visible; }
    HelpCardParts build(const std::string& shownTitle,
                        const std::vector<std::vector<HelpSection>>& shownColumns) override {
        ++builds;
        title = shownTitle;
        columns = shownColumns;
        if (columnWidth > 0) {
            parts.body.width = columnWidth * static_cast<double>(shownColumns.size());
        }
        return parts;
    }
    void present(const HelpLayout::Card& shownCard, const platform::AXRect& shownFrame) override {
        card = shownCard;
        frame = shownFrame;
        visible = true;
    }
    void scroll(HelpScroll scroll) override { scrolls.push_back(scroll); }
    void orderOut() override {
        visible = false;
        card.reset();
        frame.reset();
    }
};

} // namespace kestrova::fixtures
