#include "ui/feedback/KeyCapView.hpp"

#include "ui/feedback/PanelText.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrova::ui::feedback {

namespace {

constexpr double capHeightPerPoint = 1.65;
constexpr int capTextMargin = 10;
constexpr double capRadius = 5;
constexpr double capFillAlpha = 0.07;
constexpr double capEdgeAlpha = 0.12;

} // namespace

KeyCapView::KeyCapView(std::string_view text, double fontSize, QWidget* parent)
    : QWidget(parent), label_(PanelText::label(text, fontSize, QFont::DemiBold)) {
    label_->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_, 0, Qt::AlignCenter);
    const int height = static_cast<int>(std::ceil(fontSize * capHeightPerPoint));
    setFixedSize(std::max(height, label_->sizeHint().width() + capTextMargin), height);
}

QString KeyCapView::text() const {
    return label_->text();
}

void KeyCapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PanelText::wash(palette(), capEdgeAlpha), 1));
    painter.setBrush(PanelText::wash(palette(), capFillAlpha));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), capRadius, capRadius);
}

} // namespace kestrova::ui::feedback
