/*
 * Draws a key cap from a KeyChipState and turns a click into a call of the stored action.
 * setState() copies the label, tooltip and accessible texts into the button, while paintEvent()
 * takes colours and border from the state and the words from text(), so both must change together.
 * Measuring and painting share ChipLook::font(), which keeps the drawn text within the size that
 * sizeHint() asks for.
 */
#include "ui/settings/KeyChip.hpp"

#include "ui/panels/KeyCapStyle.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/NamedColor.hpp"

#include <QAction>
#include <QPainter>

namespace kestrova::ui {

namespace {

namespace look = KeyCapStyle::keyChip;

QColor borderColor(const KeyChipState& state, const QPalette& palette) {
    switch (state.border()) {
    case KeyChipState::Border::accent:
        return qColor(NamedColor::accent, palette);
    case KeyChipState::Border::warning:
        return qColor(NamedColor::orange, palette);
    case KeyChipState::Border::separator:
        return palette.color(QPalette::Mid);
    }
    return palette.color(QPalette::Mid);
}

} // namespace

namespace ChipLook {

QFont font(const QWidget& chip) {
    QFont font = chip.font();
    // pointSizeF() is negative for a font sized in pixels, so 13 stands in for it: 13 * 0.92 gives
    // 11.96 points.
    font.setPointSizeF((font.pointSizeF() > 0 ? font.pointSizeF() : 13) * 0.92);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize size(const QWidget& chip, const QString& text) {
    const QFontMetrics metrics(font(chip));
    // With padding 8 and minimum 24, a text 5 wide needs 21 and is raised to 24, while one 20 wide
    // gets 36.
    return {std::max(look::minimumWidth, metrics.horizontalAdvance(text) + 2 * look::padding),
            std::max(look::minimumHeight, metrics.height() + 4)};
}

void paintFrame(QPainter& painter, const QRectF& bounds, const QColor& fill, const QPen& border) {
    KeyCapStyle::paintFrame(painter, bounds, look::radius, fill, border);
}

} // namespace ChipLook

KeyChip::KeyChip(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) {
            action_();
        }
    });
}

void KeyChip::setState(const KeyChipState& state) {
    // A new chip's default state may equal the first one it is given; the empty text lets that
    // call through, or the label would stay blank.
    if (state == state_ && !text().isEmpty()) {
        return;
    }
    state_ = state;
    setText(qString(state_.label()));
    setToolTip(qString(state_.help));
    setAccessibleName(qString(state_.accessibleName()));
    setAccessibleDescription(state_.clickable ? qString(KeyChipState::accessibleHint) : QString());
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void KeyChip::setAction(std::function<void()> action) {
    action_ = std::move(action);
    setFocusPolicy(action_ ? Qt::TabFocus : Qt::NoFocus);
}

void KeyChip::offerChangeKey() {
    auto* changeKey = new QAction(QStringLiteral("Change Key…"), this);
    // click() emits clicked, so the item runs whatever action is set at that moment. Each call of
    // offerChangeKey() adds another item, so call it once per chip.
    connect(changeKey, &QAction::triggered, this, [this] { click(); });
    addAction(changeKey);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

QSize KeyChip::sizeHint() const {
    return ChipLook::size(*this, text());
}

void KeyChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colors = palette();
    QColor fill = colors.color(QPalette::Base);
    if (state_.accentFill()) {
        fill = qColor(NamedColor::accent, colors);
        fill.setAlphaF(0.15);
    }
    ChipLook::paintFrame(painter, rect(), fill, QPen(borderColor(state_, colors), state_.borderWidth()));
    painter.setFont(ChipLook::font(*this));
    painter.setPen(state_.recording ? qColor(NamedColor::accent, colors)
                                    : colors.color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace kestrova::ui
