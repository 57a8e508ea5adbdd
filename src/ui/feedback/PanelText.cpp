/*
 * Makes the fonts, colours and one-line labels that the feedback widgets share. Colours come from
 * the palette handed in: `color` picks one by tone, using `wash` for the secondary one, and
 * `label` joins font and colour on a new QLabel.
 */
#include "ui/feedback/PanelText.hpp"

#include <QPalette>
#include <cmath>

namespace kestrova::ui::PanelText {

namespace {

/// How strongly secondary text shows against the label colour.
constexpr double secondaryAlpha = 0.6;

} // namespace

QFont font(double points, QFont::Weight weight) {
    QFont result;
    // Whole pixels only, with halves rounded up: 12.5 becomes 13.
    result.setPixelSize(static_cast<int>(std::lround(points)));
    result.setWeight(weight);
    return result;
}

QColor color(const QPalette& palette, Tone tone) {
    switch (tone) {
    case Tone::label:
        return palette.color(QPalette::WindowText);
    case Tone::secondary:
        return wash(palette, secondaryAlpha);
    case Tone::accent:
        return palette.color(QPalette::Highlight);
    }
    // Reached only by a value outside the enumeration.
    return palette.color(QPalette::WindowText);
}

QLabel* label(std::string_view text, double points, QFont::Weight weight, Tone tone, QWidget* parent) {
    auto* result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    result->setWordWrap(false);
    result->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    result->setFont(font(points, weight));
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color(palette, tone));
    result->setPalette(palette);
    // Keeps a layout from stretching or squeezing the label away from its text's size.
    result->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return result;
}

// Sets the alpha outright; one the palette's colour already had is replaced, not multiplied.
QColor wash(const QPalette& palette, double alpha) {
    QColor result = palette.color(QPalette::WindowText);
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

} // namespace kestrova::ui::PanelText
