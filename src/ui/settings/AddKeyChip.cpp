/*
 * A button that draws itself from one state value. setState() derives the text, tooltip and
 * accessible name from it, and paintEvent() reads the same stored state for colour and border.
 * Size, frame and font come from ChipLook.
 */
#include "ui/settings/AddKeyChip.hpp"

#include "ui/settings/FormLabel.hpp"
#include "ui/settings/KeyChip.hpp"
#include "ui/settings/NamedColor.hpp"

#include <QPainter>

namespace kestrova::ui {

AddKeyChip::AddKeyChip(std::function<void()> action, QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, std::move(action));
    // The default state supplies a text and names before the owner sets one.
    setState({});
}

void AddKeyChip::setState(const AddKeyChipState& state) {
    state_ = state;
    setText(qString(state_.label()));
    setToolTip(qString(state_.help()));
    setAccessibleName(qString(state_.accessibleName()));
    // A new label can change the size hint, so the layout must ask again.
    updateGeometry();
    update();
}

QSize AddKeyChip::sizeHint() const {
    return ChipLook::size(*this, text());
}

void AddKeyChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    const QColor ink =
        state_.recording ? qColor(NamedColor::accent, colors) : qColor(NamedColor::secondary, colors);
    QPen border(state_.recording ? ink : colors.color(QPalette::Mid), 1);
    if (state_.dashed()) {
        // Dash lengths count in pen widths; at width 1 this draws 3 and skips 2.
        border.setDashPattern({3, 2});
    }
    ChipLook::paintFrame(painter, rect(), Qt::transparent, border);
    QFont font = ChipLook::font(*this);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace kestrova::ui
