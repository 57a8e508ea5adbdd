/*
 * Draws the parts that pickers' rows are made of and measures their text. Fonts, text widths and
 * tinted symbols are kept in function-level tables without locks, so these functions belong on the
 * GUI thread. Text runs are first measured whole: when they fit, each is drawn in one go;
 * otherwise they are split into characters, cut at one end and joined again by style before
 * drawing. Measuring and drawing both go through `font` and `advance`, which keeps a width
 * reported to a caller in step with what is painted.
 */
#include "ui/pickers/PickerStyle.hpp"

#include "ui/panels/SymbolIcons.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPixmap>
#include <QTextBoundaryFinder>
#include <cmath>
#include <map>
#include <utility>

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
    // Both pointers borrow: the font from the table in `font`, the colour from the caller's
    // `RowColours`, which must outlive the pieces. Comparing addresses is therefore enough to tell
    // whether two pieces share a style.
    const QFont* font;
    const QColor* colour;
    double width;
};

/// The fonts of the four weights at one size.
struct RunFonts {
    const QFont& regular;
    const QFont& medium;
    const QFont& semibold;
    const QFont& bold;
    explicit RunFonts(double size)
        : regular(font(size, QFont::Normal)), medium(font(size, QFont::Medium)),
          semibold(font(size, QFont::DemiBold)), bold(font(size, QFont::Bold)) {}
    const QFont& of(TextRun::Weight weight) const {
        switch (weight) {
        case TextRun::Weight::regular:
            return regular;
        case TextRun::Weight::medium:
            return medium;
        case TextRun::Weight::semibold:
            return semibold;
        case TextRun::Weight::bold:
            return bold;
        }
        return regular;
    }
};

std::vector<Piece> pieces(const std::vector<TextRun>& runs, const RunFonts& fonts,
                          const RowColours& colours) {
    std::vector<Piece> result;
    for (const TextRun& run : runs) {
        const QFont& runFont = fonts.of(run.weight);
        const QColor& colour = run.tone == TextRun::Tone::primary ? colours.primary : colours.secondary;
        const QString text = QString::fromStdString(run.text);
        // Splitting by grapheme keeps a letter and its combining marks, or a surrogate pair, in
        // one piece, so a cut does not fall inside a visible character. An empty run has no
        // boundary to offer and adds no piece.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            const QString character = text.mid(start, end - start);
            result.push_back({character, &runFont, &colour, advance(runFont, character)});
            start = end;
        }
    }
    return result;
}

} // namespace

const QFont& font(double size, QFont::Weight weight) {
    // Made once per size and weight: every row paint asks for the same few. A map's entries stay
    // where they are, so the references handed out stay good.
    static std::map<std::pair<int, int>, QFont> fonts;
    // Sizes are rounded to whole pixels: 11.5 becomes 12 and shares its entry with 12.
    const std::pair<int, int> key(static_cast<int>(std::lround(size)), static_cast<int>(weight));
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        QFont made = QApplication::font();
        made.setPixelSize(key.first);
        made.setWeight(weight);
        found = fonts.emplace(key, made).first;
    }
    return found->second;
}

double advance(const QFont& textFont, const QString& text) {
    // Each keystroke draws much the same titles, details and keys again; shaping them again would
    // cost more than drawing them. Emptied when full, so a long session cannot grow it for ever.
    constexpr qsizetype limit = 20'000;
    static QHash<QPair<int, int>, QHash<QString, double>> measured;
    static qsizetype count = 0;
    // Only pixel size and weight tell fonts apart here, so a font of another family or slant would
    // be given the wrong widths; that is why the font has to come from `font()`.
    QHash<QString, double>& widths = measured[{textFont.pixelSize(), textFont.weight()}];
    if (const auto found = widths.constFind(text); found != widths.cend()) {
        return *found;
    }
    if (count >= limit) {
        // `widths` refers into the outer table and is written below, so only the inner tables are
        // emptied; clearing the outer one would leave that reference dangling. `count` covers the
        // inner tables together, not each on its own.
        for (QHash<QString, double>& each : measured) {
            each.clear();
        }
        count = 0;
    }
    ++count;
    return widths[text] = QFontMetricsF(textFont).horizontalAdvance(text);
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

void paintHeading(QPainter& painter, const QRectF& cell, std::string_view text, const QPalette& palette) {
    painter.setFont(font(11, QFont::DemiBold));
    painter.setPen(secondaryColour(palette));
    painter.drawText(cell.adjusted(2, 0, 0, -3), Qt::AlignLeft | Qt::AlignBottom,
                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QRectF paintSymbolRow(QPainter& painter, const QRectF& bounds, std::string_view symbol, int points,
                      bool selected, const QPalette& palette) {
    constexpr double padding = 8;
    constexpr double symbolWidth = 18;
    constexpr double symbolGap = 8;
    if (selected) {
        paintSelection(painter, bounds, palette);
    }
    const QRectF cell = bounds.adjusted(padding, 0, -padding, 0);
    paintSymbol(painter, QRectF(cell.left(), cell.top(), symbolWidth, cell.height()), symbol, points,
                rowColours(palette, selected).secondary);
    // For bounds 300 wide the cell is 284, and the text part starts 8 + 18 + 8 = 34 from the row's
    // left and is 258 wide.
    return cell.adjusted(symbolWidth + symbolGap, 0, 0, 0);
}

void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view symbol, int points,
                 const QColor& colour) {
    // Rows draw the same few symbols in the same few colours over and over; each is tinted once.
    static QHash<QString, QPixmap> tinted;
    // `rgba` includes the alpha, so one colour at two opacities gets two entries.
    const QString key = QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())) + "/" +
                        QString::number(points) + "/" + QString::number(colour.rgba(), 16);
    auto found = tinted.find(key);
    if (found == tinted.end()) {
        QPixmap pixmap = SymbolIcons::icon(symbol, points).pixmap(points, points);
        QPainter tint(&pixmap);
        // This mode keeps the symbol's alpha and replaces its colour, so the fill shows only where
        // the symbol was drawn and its soft edges stay soft.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), colour);
        // The painter has to let go of the pixmap before the table takes its copy.
        tint.end();
        found = tinted.insert(key, pixmap);
    }
    // The pixmap's size is in device pixels: at a ratio of 2, one that is 30 pixels wide is
    // centred as 15 wide, while the source rectangle below stays in pixels.
    const QSizeF size = QSizeF(found->size()) / found->devicePixelRatio();
    const QPointF origin(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2);
    painter.drawPixmap(QRectF(origin, size), *found, QRectF(found->rect()));
}

// Runs are measured one by one, so kerning counts within a run but not across to the next, just as
// `paintRuns` advances from run to run.
double width(const std::vector<TextRun>& runs, double size) {
    const RunFonts fonts(size);
    double total = 0;
    for (const TextRun& run : runs) {
        total += advance(fonts.of(run.weight), QString::fromStdString(run.text));
    }
    return total;
}

void paintRuns(QPainter& painter, const QRectF& rect, const std::vector<TextRun>& runs, double size,
               const RowColours& colours, Qt::TextElideMode elide) {
    if (runs.empty() || rect.width() <= 0) {
        return;
    }
    const RunFonts fonts(size);
    const QFontMetricsF metrics(fonts.regular);
    // Puts the middle between the regular font's ascent and descent at the centre of `rect`: with
    // 12 and 4 the baseline lies 4 below the centre and the text spans 8 either way. Runs of other
    // weights share this baseline.
    const double baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    double x = rect.left();
    painter.save();
    const auto draw = [&painter, &x, baseline](const QString& text, const QFont& textFont,
                                               const QColor& colour) {
        painter.setFont(textFont);
        painter.setPen(colour);
        painter.drawText(QPointF(x, baseline), text);
        x += advance(textFont, text);
    };
    // Measured whole, as `width` measures: a character's own advance may differ from its share.
    if (width(runs, size) <= rect.width() + fitSlack) {
        for (const TextRun& run : runs) {
            draw(QString::fromStdString(run.text), fonts.of(run.weight),
                 run.tone == TextRun::Tone::primary ? colours.primary : colours.secondary);
        }
        painter.restore();
        return;
    }
    // Characters give way one by one at the cut end for the ellipsis.
    const std::vector<Piece> all = pieces(runs, fonts, colours);
    // This may be negative in a very narrow cell; then no character is kept and the ellipsis is
    // drawn alone.
    const double room = rect.width() - advance(fonts.regular, ellipsis);
    std::size_t first = 0;
    std::size_t last = all.size();
    double kept = 0;
    // With five characters 10 wide, an ellipsis 10 wide and a cell 40 wide, the room is 30: this
    // branch walks back from the end and keeps the last three, the other one keeps the first
    // three.
    if (elide == Qt::ElideLeft) {
        first = all.size();
        while (first > 0 && kept + all[first - 1].width <= room) {
            kept += all[--first].width;
        }
        // Drawn before the kept text because `draw` moves `x` on. The ellipsis takes the colour of
        // the character beside it, when one is kept.
        draw(ellipsis, fonts.regular, first < last ? *all[first].colour : colours.secondary);
    } else {
        last = 0;
        while (last < all.size() && kept + all[last].width <= room) {
            kept += all[last++].width;
        }
    }
    // Neighbouring characters of one style are drawn together, so that scripts that join their
    // letters keep their shapes.
    for (std::size_t index = first; index < last;) {
        QString text;
        std::size_t end = index;
        // Adjacent runs of the same weight and tone merge here as well, since their pointers are
        // equal.
        for (; end < last && all[end].font == all[index].font && all[end].colour == all[index].colour;
             ++end) {
            text += all[end].text;
        }
        draw(text, *all[index].font, *all[index].colour);
        index = end;
    }
    if (elide != Qt::ElideLeft) {
        draw(ellipsis, fonts.regular, last > 0 ? *all[last - 1].colour : colours.primary);
    }
    painter.restore();
}

} // namespace kestrova::ui::PickerStyle
