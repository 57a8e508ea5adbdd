/*
 * Paints a track with a sliding knob and reports clicks without changing its own state. A click
 * goes to the owner through the callback, and the knob moves when the owner calls `setOn`.
 */
#include "ui/settings/SwitchButton.hpp"

#include "ui/settings/FormLabel.hpp"
#include "ui/settings/NamedColor.hpp"

#include <QPainter>

namespace kestrova::ui {

namespace {

constexpr int trackWidth = 38;
constexpr int trackHeight = 22;
constexpr int knobInset = 2;

} // namespace

SwitchButton::SwitchButton(std::string_view accessibleName, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    if (!accessibleName.empty()) {
        setAccessibleName(qString(accessibleName));
    }
}

void SwitchButton::setOn(bool on) {
    if (on != isChecked()) {
        setChecked(on);
    }
}

QSize SwitchButton::sizeHint() const {
    return {trackWidth, trackHeight};
}

// Qt calls this on a click, where the base class would flip the checked state. `setChecked`
// doesn't come through here, so `setOn` can't set off the callback.
void SwitchButton::nextCheckState() {
    // The value lives with the owner: the switch shows it once the owner has stored it.
    if (onToggle_) {
        onToggle_(!isChecked());
    }
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0.5, 0.5, trackWidth - 1, trackHeight - 1);
    const QColor fill =
        isChecked() ? qColor(NamedColor::accent, palette()) : qColor(NamedColor::grey, palette());
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? fill : fill.lighter(150));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 22 - 2 * 2 = 18 across; its left edge is at 2 when off and at 38 - 2 - 18 = 18
    // when on.
    const qreal knob = trackHeight - 2 * knobInset;
    const qreal left = isChecked() ? trackWidth - knobInset - knob : knobInset;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(left, knobInset, knob, knob));
}

} // namespace kestrova::ui
