#pragma once

#include "app/help/HelpWindowView.hpp"
#include "ui/panels/GlassBackground.hpp"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QLabel;

namespace kestrova::ui {

/// The help overlay's window: frameless above other windows, never active and never focused, but
/// taking clicks, which close it, and the wheel, which scrolls a card too large for its area, as the
/// keys the overlay hands it do. A fade marks each edge of the body beyond which more lies. It
/// shows one card at a time, built anew for every showing.
class HelpWindow final : public QWidget, public HelpWindowView {
public:
    HelpWindow();

    bool isVisible() const override { return QWidget::isVisible(); }
    HelpCardParts build(const std::string& title,
                        const std::vector<std::vector<HelpSection>>& columns) override;
    void present(const HelpLayout::Card& card, const platform::AXRect& frame) override;
    void scroll(HelpScroll scroll) override;
    void orderOut() override;

    /// The card now shown and its scroll area when the body scrolls, for the tests.
    GlassBackground* card() const { return card_; }
    QScrollArea* scrollArea() const { return scrollArea_; }
    QLabel* hintLabel() const { return hint_; }
    /// The fades over the top and the bottom of a body that scrolls; none for one that fits.
    QWidget* moreAbove() const { return moreAbove_; }
    QWidget* moreBelow() const { return moreBelow_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    /// Lays the fades over the edges of the scroll area and has them follow its scrolling.
    void markEdges();

    QPointer<GlassBackground> card_;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<QScrollArea> scrollArea_;
    QPointer<QWidget> moreAbove_;
    QPointer<QWidget> moreBelow_;
};

} // namespace kestrova::ui
