/*
 * Gives a push button the look of a link at construction; the style sheet removes border and
 * padding, so little more than the text remains.
 */
#include "ui/settings/LinkButton.hpp"

#include "ui/settings/FormLabel.hpp"
#include "ui/settings/NamedColor.hpp"

namespace kestrova::ui {

LinkButton::LinkButton(std::string_view text, QWidget* parent) : QPushButton(qString(text), parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    paintText(*this, NamedColor::accent);
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(highlight); }"));
}

} // namespace kestrova::ui
