/*
 * Draws a row in two layers: the style paints the background and selection, then the name, the
 * caption and the optional mark go on top. `paint` and `sizeHint` share the same paddings and
 * fonts, and must change together or the lines won't fit the row.
 */
#include "ui/settings/SnippetRowDelegate.hpp"

#include "ui/pickers/PickerStyle.hpp"
#include "ui/settings/NamedColor.hpp"
#include "ui/settings/SnippetRowsModel.hpp"

#include <QApplication>
#include <QPainter>

namespace kestrova::ui {

namespace {

constexpr int snippetRowPadding = 6;
constexpr int rowLineGap = 1;
constexpr int markPoints = 14;
constexpr double captionSmallerBy = 2;

// The font has to be sized in points: 13 gives a caption of 11.
QFont caption(const QFont& font) {
    QFont smaller = font;
    smaller.setPointSizeF(font.pointSizeF() - captionSmallerBy);
    return smaller;
}

} // namespace

void SnippetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Blanked so the style draws the row without the name, which would otherwise appear a second
    // time under the one drawn below.
    background.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    // The view uses one painter for its rows, so the font and pen set here must not carry over to
    // the next.
    painter->save();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor secondary = selected ? text : qColor(NamedColor::secondary, option.palette);
    // Half the padding above and half below add up to the single padding that `sizeHint` counts.
    QRect area = option.rect.adjusted(snippetRowPadding, snippetRowPadding / 2, -snippetRowPadding,
                                      -snippetRowPadding / 2);
    if (index.data(SnippetRowsModel::localOnlyRole).toBool()) {
        const QRect mark(area.right() - markPoints, area.center().y() - markPoints / 2, markPoints,
                         markPoints);
        PickerStyle::paintSymbol(*painter, mark, "icloud.slash", markPoints, secondary);
        // The text gives way to the mark: with a right edge of 200 the mark starts at 186 and the
        // text ends at 180.
        area.setRight(mark.left() - snippetRowPadding);
    }
    const QFontMetrics nameMetrics(option.font);
    const QFont captionFont = caption(option.font);
    const QFontMetrics captionMetrics(captionFont);

    // Both lines are drawn as plain text: names and bodies may come from another machine.
    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(
        QRect(area.left(), area.top(), area.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width()));
    painter->setFont(captionFont);
    painter->setPen(secondary);
    painter->drawText(QRect(area.left(), area.top() + nameMetrics.height() + rowLineGap, area.width(),
                            captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(SnippetRowsModel::firstLineRole).toString(),
                                                Qt::ElideRight, area.width()));
    painter->restore();
}

QSize SnippetRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // No part of this depends on the index, which the list's uniform item sizes rely on. A name
    // line of 16 and a caption of 13 give 16 + 1 + 13 + 6 = 36.
    const int height = QFontMetrics(option.font).height() + rowLineGap +
                       QFontMetrics(caption(option.font)).height() + snippetRowPadding;
    return {option.rect.width(), height};
}

} // namespace kestrova::ui
