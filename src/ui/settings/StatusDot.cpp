/*
 * Draws a small round dot in a colour chosen from the card's status. `setStatus` reduces the
 * status to a named colour, and painting turns that into a real one from the current palette.
 */
#include "ui/settings/StatusDot.hpp"

#include <QPainter>

namespace kestrova::ui {

namespace {

constexpr int diameter = 8;

} // namespace

StatusDot::StatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
}

NamedColor StatusDot::colorOf(KestrovaCard::Status status) {
    switch (status) {
    case KestrovaCard::Status::needsAccessibility:
    case KestrovaCard::Status::commandsUnavailable:
        return NamedColor::orange;
    case KestrovaCard::Status::off:
        return NamedColor::grey;
    case KestrovaCard::Status::on:
        return NamedColor::green;
    }
    return NamedColor::grey;
}

void StatusDot::setStatus(KestrovaCard::Status status) {
    const NamedColor color = colorOf(status);
    // Two statuses can share a colour: going from `needsAccessibility` to `commandsUnavailable`
    // stays orange and asks for no repaint.
    if (color != color_) {
        color_ = color;
        update();
    }
}

void StatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColor(color_, palette()));
    painter.drawEllipse(rect());
}

} // namespace kestrova::ui
