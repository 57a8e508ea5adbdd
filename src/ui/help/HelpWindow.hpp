#pragma once

#include "app/help/HelpWindowView.hpp"
#include "ui/panels/GlassBackground.hpp"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QLabel;

namespace kestrova::ui {

/// The help overlay's window: frameless above other windows, never active and never focused, but
/// taking clicks, which close it, and the wheel, which scrolls a card too large for its area. It
/// shows one card at a time, built anew for every showing.
class HelpWindow final : public QWidget, public HelpWindowView {
public:
    HelpWindow();

    bool isVisible() const override { return QWidget::isVisible(); }
    HelpCardParts build(const std::string& title,
                        const std::vector<std::vector<HelpSection>>& columns) override;
    void present(const HelpLayout::Card& card, const platform::AXRect& frame) override;
    void orderOut() override;

    /// The card now shown and its scroll area when the body scrolls, for the tests.
    GlassBackground* card() const { return card_; }
    QScrollArea* scrollArea() const { return scrollArea_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<GlassBackground> card_;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<QScrollArea> scrollArea_;
};

} // namespace kestrova::ui
