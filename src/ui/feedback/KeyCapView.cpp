/*
 * Shows a key's text on a cap whose size is settled once, in the constructor, from the text and
 * the font size; painting draws the frame and the child label lies over it.
 */
#include "ui/feedback/KeyCapView.hpp"

#include "ui/feedback/PanelText.hpp"
#include "ui/panels/KeyCapStyle.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kestrova::ui::feedback {

namespace look = KeyCapStyle::legend;

KeyCapView::KeyCapView(std::string_view text, double fontSize, QWidget* parent)
    : QWidget(parent), label_(PanelText::label(text, fontSize, QFont::DemiBold)) {
    label_->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_, 0, Qt::AlignCenter);
    const int height = static_cast<int>(std::ceil(fontSize * look::heightPerPoint));
    // Never narrower than high, so a short text gets a square cap. At a height of 20, text and
    // margin of 15 together give 20 wide, and of 40 give 40.
    setFixedSize(std::max(height, label_->sizeHint().width() + look::textMargin), height);
}

QString KeyCapView::text() const {
    return label_->text();
}

void KeyCapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    KeyCapStyle::paintFrame(painter, rect(), look::radius, PanelText::wash(palette(), look::fillAlpha),
                            QPen(PanelText::wash(palette(), look::edgeAlpha), 1));
}

} // namespace kestrova::ui::feedback
