/*
 * Draws a line one pixel wide, its height fixed when it is made, in the label colour at a fifth of
 * full strength.
 */
#include "ui/feedback/RuleView.hpp"

#include "ui/feedback/PanelText.hpp"

#include <QPainter>

namespace kestrova::ui::feedback {

namespace {

constexpr double ruleAlpha = 0.2;

} // namespace

RuleView::RuleView(int height, QWidget* parent) : QWidget(parent) {
    setFixedSize(1, height);
}

void RuleView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), PanelText::wash(palette(), ruleAlpha));
}

} // namespace kestrova::ui::feedback
