/*
 * Paints the rows of the simulated Mail window's lists. A row with a date is drawn as a message on
 * two lines, and one without as a single sidebar line; `paint` and `sizeHint` make the same test,
 * so a row's height fits its drawing. The selection's background is filled first, and the text
 * colours then follow the row's own `selected` flag, not the view's state.
 */
#include "ui/simulatedmail/MailRowDelegate.hpp"

#include "sim/mail/MailTree.hpp"
#include "ui/simulatedmail/MailRowsModel.hpp"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

namespace kestrova::ui {

namespace {

constexpr int margin = 6;
constexpr int indentStep = 14;
constexpr int unreadDotSize = 8;

// The cast is unchecked, so the view must use a `MailRowsModel` directly: an index from a proxy
// model would be read as the wrong type.
const MailWindowRow& rowOf(const QModelIndex& index) {
    return static_cast<const MailRowsModel*>(index.model())->rowAt(index.row());
}

QColor flagColor(FlagColor flag) {
    switch (flag) {
    case FlagColor::red:
        return QColor(0xE0, 0x3C, 0x31);
    case FlagColor::orange:
        return QColor(0xF0, 0x8C, 0x1E);
    case FlagColor::yellow:
        return QColor(0xE8, 0xC5, 0x1A);
    case FlagColor::green:
        return QColor(0x3C, 0xB0, 0x4A);
    case FlagColor::blue:
        return QColor(0x2F, 0x7D, 0xE1);
    case FlagColor::purple:
        return QColor(0x9B, 0x4F, 0xD0);
    case FlagColor::gray:
        return QColor(0x8E, 0x8E, 0x93);
    }
    return Qt::gray;
}

/// The number of a conversation's messages, in a rounded frame ending at `right`; its width.
int paintConversationCount(QPainter& painter, int right, const QRect& line, std::size_t count,
                           const QColor& colour, const QFont& font) {
    const QString text = QString::number(count);
    const int width = QFontMetrics(font).horizontalAdvance(text) + margin * 2;
    // `right` is the edge just past the badge, and the frame keeps 2 pixels clear of the line
    // above and below.
    const QRect badge(right - width, line.top() + 2, width, line.height() - 4);
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(font);
    painter.drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
    painter.drawText(badge, Qt::AlignCenter, text);
    // The added margin is the gap to the title, so the caller can take the result straight off the
    // title's width.
    return width + margin;
}

void paintMessage(QPainter& painter, const QRect& area, const MailWindowRow& row, const QPalette& palette,
                  const QFont& font) {
    // Room for the unread dot is kept in read rows too, so titles line up. The text starts 6 + 8 +
    // 6 = 20 pixels in at depth 0 and 34 at depth 1, while the dot stays at the row's left edge.
    const QRect inner = area.adjusted(margin + unreadDotSize + margin + row.depth * indentStep, margin / 2,
                                      -margin, -margin / 2);
    const int line = inner.height() / 2;
    if (row.unread) {
        painter.setBrush(palette.color(QPalette::Link));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(
            QRect(area.left() + margin, area.top() + margin + 2, unreadDotSize, unreadDotSize));
    }
    QFont bold = font;
    bold.setBold(true);
    const QString date = row.date ? MailRowDelegate::dateText(*row.date) : QString();
    painter.setPen(palette.color(row.selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setFont(font);
    painter.drawText(QRect(inner.left(), inner.top(), inner.width(), line), Qt::AlignRight | Qt::AlignVCenter,
                     date);
    // The first line is filled from the right: date, count, then title in what is left. In a
    // 300-pixel row at depth 0 the inner width is 274. A 50-pixel date takes 56, a 26-pixel badge
    // then spans 212 to 238 and takes 32 more, and the title gets 186, ending at 206. The `+ 1`
    // below is needed because `QRect::right()` is one less than the true edge.
    int dateWidth = QFontMetrics(font).horizontalAdvance(date) + margin;
    if (row.conversation > 1) {
        dateWidth += paintConversationCount(
            painter, inner.right() + 1 - dateWidth, QRect(inner.left(), inner.top(), inner.width(), line),
            row.conversation,
            palette.color(row.selected ? QPalette::HighlightedText : QPalette::PlaceholderText), font);
    }
    // The badge may have left its own colour in the pen, so it is set again for the title.
    painter.setPen(palette.color(row.selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setFont(bold);
    painter.drawText(QRect(inner.left(), inner.top(), inner.width() - dateWidth, line),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(bold).elidedText(QString::fromStdString(row.title), Qt::ElideRight,
                                                   inner.width() - dateWidth));
    painter.setFont(font);
    int subjectWidth = inner.width();
    if (row.flag) {
        painter.setBrush(flagColor(*row.flag));
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRect(inner.right() - unreadDotSize, inner.top() + line + margin / 2, unreadDotSize,
                               unreadDotSize));
        // The subject gives up the flag's width and a margin, so its elided text ends before the
        // square.
        subjectWidth -= unreadDotSize + margin;
    }
    // Drawing the flag leaves the painter with no pen, and text drawn that way would not appear.
    painter.setPen(palette.color(row.selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(
        QRect(inner.left(), inner.top() + line, subjectWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font).elidedText(QString::fromStdString(row.detail), Qt::ElideRight, subjectWidth));
}

void paintSidebarRow(QPainter& painter, const QRect& area, const MailWindowRow& row, const QPalette& palette,
                     QFont font) {
    // The font is a copy, so making a heading bold and smaller (13 points become 11.05) leaves the
    // option's font as it was.
    if (row.heading) {
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 0.85);
    }
    painter.setFont(font);
    // Selection wins over heading, keeping the text readable on the highlight.
    painter.setPen(palette.color(row.selected  ? QPalette::HighlightedText
                                 : row.heading ? QPalette::PlaceholderText
                                               : QPalette::Text));
    const QRect text = area.adjusted(margin + row.depth * indentStep, 0, -margin, 0);
    painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font).elidedText(QString::fromStdString(row.title), Qt::ElideRight, text.width()));
}

} // namespace

QString MailRowDelegate::dateText(double date) {
    // The date is in seconds since the Unix epoch; its fraction is dropped, and it is shown in
    // local time.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(date));
    return QLocale().toString(time, QLocale::ShortFormat);
}

void MailRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const MailWindowRow& row = rowOf(index);
    // The view uses one painter for many rows, so the pen, brush, font and hint changed here are
    // put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.selected) {
        painter->fillRect(option.rect, option.palette.color(QPalette::Highlight));
    }
    if (row.date) {
        paintMessage(*painter, option.rect, row, option.palette, option.font);
    } else {
        paintSidebarRow(*painter, option.rect, row, option.palette, option.font);
    }
    painter->restore();
}

QSize MailRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (rowOf(index).date) {
        // Mail reports its rows through Accessibility at this height: a row drawn so is where it says.
        return {200, static_cast<int>(sim::MailListGeometry::rowHeight)};
    }
    return {200, QFontMetrics(option.font).height() + margin};
}

} // namespace kestrova::ui
