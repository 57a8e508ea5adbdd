/*
 * Turns UTF-8 text into plain, wrapping labels whose font is derived from the one the label starts
 * with. Later changes go through `display`, which leaves an unchanged text alone.
 */
#include "ui/settings/FormLabel.hpp"

namespace kestrova::ui {

namespace {

void applyFont(QLabel& label, FormLabel::Font font) {
    QFont chosen = label.font();
    // `pointSizeF` is -1 for a font sized in pixels, hence the fallback. From 13, a caption gets
    // 11.05 points and a title 19.5.
    const qreal base = chosen.pointSizeF() > 0 ? chosen.pointSizeF() : 13;
    switch (font) {
    case FormLabel::Font::body:
        // Body sets no font at all, so the label goes on following the inherited one.
        return;
    case FormLabel::Font::callout:
        chosen.setPointSizeF(base * 0.92);
        break;
    case FormLabel::Font::caption:
        chosen.setPointSizeF(base * 0.85);
        break;
    case FormLabel::Font::headline:
        chosen.setBold(true);
        break;
    case FormLabel::Font::title:
        chosen.setPointSizeF(base * 1.5);
        chosen.setWeight(QFont::DemiBold);
        break;
    }
    label.setFont(chosen);
}

} // namespace

QString qString(std::string_view text) {
    // Passes the length along, because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

FormLabel::FormLabel(std::string_view text, NamedColor color, Font font, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(qString(text));
    applyFont(*this, font);
    paintText(*this, color);
}

void FormLabel::display(std::string_view text) {
    const QString shown = qString(text);
    if (shown != this->text()) {
        setText(shown);
    }
}

void FormLabel::setSelectable() {
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

} // namespace kestrova::ui
