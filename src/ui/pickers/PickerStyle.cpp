#include "ui/pickers/PickerStyle.hpp"

#include "ui/panels/SymbolIcons.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QPixmap>
#include <QTextBoundaryFinder>
#include <cmath>

namespace kestrova::ui::PickerStyle {

namespace {

constexpr int secondaryAlpha = 140;
constexpr double selectionRadius = 6;
/// Rounding may make text that was measured to fit a fraction of a point too wide.
constexpr double fitSlack = 0.5;
const QString ellipsis = QStringLiteral("\u2026");

/// One character of a run, with what it takes to draw it.
struct Piece {
    QString text;
    const QFont* font;
    const QColor* colour;
    double width;
};

/// The fonts of the three weights at one size, made once per paint.
struct RunFonts {
    QFont regular, medium, bold;
    explicit RunFonts(double size)
        : regular(font(size, QFont::Normal)), medium(font(size, QFont::Medium)),
          bold(font(size, QFont::Bold)) {}
    const QFont& of(TextRun::Weight weight) const {
        return weight == TextRun::Weight::bold ? bold : weight == TextRun::Weight::medium ? medium : regular;
    }
};

std::vector<Piece> pieces(const std::vector<TextRun>& runs, const RunFonts& fonts,
                          const RowColours& colours) {
    std::vector<Piece> result;
    for (const TextRun& run : runs) {
        const QFont& runFont = fonts.of(run.weight);
        const QFontMetricsF metrics(runFont);
        const QColor& colour = run.tone == TextRun::Tone::primary ? colours.primary : colours.secondary;
        const QString text = QString::fromStdString(run.text);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            const QString character = text.mid(start, end - start);
            result.push_back({character, &runFont, &colour, metrics.horizontalAdvance(character)});
            start = end;
        }
    }
    return result;
}

} // namespace

QFont font(double size, QFont::Weight weight) {
    QFont result = QApplication::font();
    result.setPixelSize(static_cast<int>(std::lround(size)));
    result.setWeight(weight);
    return result;
}

RowColours rowColours(const QPalette& palette, bool selected) {
    if (selected) {
        QColor primary = palette.color(QPalette::Active, QPalette::HighlightedText);
        QColor secondary = primary;
        secondary.setAlphaF(0.75f);
        return {primary, secondary};
    }
    return {palette.color(QPalette::Active, QPalette::Text), secondaryColour(palette)};
}

QColor secondaryColour(const QPalette& palette) {
    QColor colour = palette.color(QPalette::Active, QPalette::Text);
    colour.setAlpha(secondaryAlpha);
    return colour;
}

void paintSelection(QPainter& painter, const QRectF& rect, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(QPalette::Active, QPalette::Highlight));
    painter.drawRoundedRect(rect, selectionRadius, selectionRadius);
    painter.restore();
}

void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view symbol, int points,
                 const QColor& colour) {
    QPixmap tinted = SymbolIcons::icon(symbol, points).pixmap(points, points);
    {
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), colour);
    }
    const QSizeF size = QSizeF(tinted.size()) / tinted.devicePixelRatio();
    const QPointF origin(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2);
    painter.drawPixmap(QRectF(origin, size), tinted, QRectF(tinted.rect()));
}

double width(const std::vector<TextRun>& runs, double size) {
    const RunFonts fonts(size);
    double total = 0;
    for (const TextRun& run : runs) {
        total += QFontMetricsF(fonts.of(run.weight)).horizontalAdvance(QString::fromStdString(run.text));
    }
    return total;
}

void paintRuns(QPainter& painter, const QRectF& rect, const std::vector<TextRun>& runs, double size,
               const RowColours& colours, Qt::TextElideMode elide) {
    if (runs.empty() || rect.width() <= 0) {
        return;
    }
    const RunFonts fonts(size);
    const std::vector<Piece> all = pieces(runs, fonts, colours);
    // Measured whole, as `width` measures: a character's own advance may differ from its share.
    const double total = width(runs, size);
    std::size_t first = 0;
    std::size_t last = all.size();
    bool cut = false;
    if (total > rect.width() + fitSlack) {
        cut = true;
        const double room = rect.width() - QFontMetricsF(fonts.regular).horizontalAdvance(ellipsis);
        double kept = 0;
        if (elide == Qt::ElideLeft) {
            std::size_t start = all.size();
            while (start > 0 && kept + all[start - 1].width <= room) {
                kept += all[--start].width;
            }
            first = start;
        } else {
            std::size_t end = 0;
            while (end < all.size() && kept + all[end].width <= room) {
                kept += all[end++].width;
            }
            last = end;
        }
    }
    const QFontMetricsF metrics(fonts.regular);
    const double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    double x = rect.left();
    painter.save();
    const auto draw = [&painter, &x, baseline](const QString& text, const QFont& textFont,
                                               const QColor& colour) {
        painter.setFont(textFont);
        painter.setPen(colour);
        painter.drawText(QPointF(x, baseline), text);
        x += QFontMetricsF(textFont).horizontalAdvance(text);
    };
    if (cut && elide == Qt::ElideLeft) {
        draw(ellipsis, fonts.regular, first < last ? *all[first].colour : colours.secondary);
    }
    // Neighbouring characters of one style are drawn together, so that scripts that join their
    // letters keep their shapes.
    for (std::size_t index = first; index < last;) {
        QString text;
        std::size_t end = index;
        for (; end < last && all[end].font == all[index].font && all[end].colour == all[index].colour;
             ++end) {
            text += all[end].text;
        }
        draw(text, *all[index].font, *all[index].colour);
        index = end;
    }
    if (cut && elide != Qt::ElideLeft) {
        draw(ellipsis, fonts.regular, last > first ? *all[last - 1].colour : colours.primary);
    }
    painter.restore();
}

} // namespace kestrova::ui::PickerStyle
