/*
 * Resolves symbol names through one fixed table that pairs each with a theme icon name and a
 * substitute character. A lookup by name scans that table, and a name it lacks ends in "?" rather
 * than a null icon. Tinting starts from the finished icon, so theme art and drawn characters both
 * come out in one flat colour. Drawn icons are not kept here: each call draws again.
 */
#include "ui/panels/SymbolIcons.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace kestrova::ui::SymbolIcons {

namespace {

struct SymbolEntry {
    std::string_view symbol;
    const char* themeName;
    /// Drawn when the theme lacks the icon.
    const char* glyph;
    /// How much larger than `points` the glyph's font is, for a glyph that fills little of its font
    /// size where the symbol fills most of it.
    double scale = 1;
};

// The first match wins, so a symbol must appear once; theme names may repeat, as "dialog-warning"
// does. Rows without a fourth value keep a scale of 1.
constexpr SymbolEntry symbols[] = {
    {"magnifyingglass", "edit-find", "\u2315", 2.2},
    {"folder", "folder", "\u25A4"},
    {"clock", "appointment-soon", "\u25F7"},
    {"chevron.right", "go-next", "\u203A"},
    {"tray.and.arrow.down", "mail-move", "\u2913"},
    {"plus.square.on.square", "edit-copy", "\u2750"},
    {"link", "insert-link", "\u221E"},
    {"gearshape", "preferences-system", "\u2699"},
    {"sunrise", "weather-clear", "\u2600"},
    {"sofa", "user-away", "\u2302"},
    {"briefcase", "x-office-document", "\u25A3"},
    {"calendar", "x-office-calendar", "\u25A6"},
    {"calendar.badge.clock", "appointment-new", "\u25F4"},
    {"questionmark.circle", "dialog-question", "?"},
    {"icloud.slash", "network-offline", "\u2601"},
    {"plus", "list-add", "+"},
    {"minus", "list-remove", "\u2212"},
    {"exclamationmark.triangle", "dialog-warning", "\u26A0"},
    {"xmark.octagon", "dialog-error", "\u2716"},
    {"keyboard", "input-keyboard", "\u2328"},
    {"arrow.turn.down.right", "mail-forward", "\u21B3"},
    {"text.quote", "format-text-blockquote", "\u275D"},
    {"arrow.down.circle", "software-update-available", "\u21E9"},
    {"stethoscope", "utilities-system-monitor", "\u2695"},
    {"checkmark.icloud", "emblem-synchronized", "\u2713"},
    {"exclamationmark.icloud", "dialog-warning", "\u26A0"},
    {"exclamationmark.triangle.fill", "dialog-warning", "\u26A0"},
    {"arrow.uturn.backward", "edit-undo", "\u21A9"},
    {"minus.circle", "list-remove", "\u2296"},
    {"info.circle", "dialog-information", "\u2139"},
};

QIcon drawn(const char* glyph, int points, double scale) {
    QPixmap pixmap(points, points);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    // Pixel size, not point size, ties the glyph to the pixmap whatever the screen's DPI: 16 at
    // scale 2.2 gives 35. Qt refuses a size below 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * scale))));
    painter.setFont(font);
    // The ink is centred, not the line: glyphs sit at different heights within their lines.
    const QString text = QString::fromUtf8(glyph);
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    // The point given is the baseline's start, and the ink rectangle is measured from there. With
    // 16 points and ink from (1, -12) to (11, -2), its centre is (6, -7), so drawing at (2, 15)
    // leaves 3 pixels on each side.
    painter.drawText(QPointF(points / 2.0 - ink.center().x(), points / 2.0 - ink.center().y()), text);
    return QIcon(pixmap);
}

const SymbolEntry* entryOf(std::string_view symbol) {
    for (const SymbolEntry& entry : symbols) {
        if (entry.symbol == symbol) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

QIcon icon(std::string_view symbol, int points) {
    const SymbolEntry* entry = entryOf(symbol);
    if (!entry) {
        return drawn("?", points, 1);
    }
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(entry->themeName));
    // Only a drawn icon is fixed at `points`; a themed one takes its size when a pixmap is asked
    // of it.
    return themed.isNull() ? drawn(entry->glyph, points, entry->scale) : themed;
}

QPixmap pixmap(std::string_view symbol, int points, const QColor& color) {
    QPixmap tinted = icon(symbol, points).pixmap(points, points);
    QPainter painter(&tinted);
    // SourceIn keeps the icon's alpha and replaces its colour, so clear pixels stay clear and
    // smooth edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    return tinted;
}

std::vector<std::string_view> names() {
    std::vector<std::string_view> known;
    for (const SymbolEntry& entry : symbols) {
        known.push_back(entry.symbol);
    }
    return known;
}

std::string_view fallbackGlyph(std::string_view symbol) {
    const SymbolEntry* entry = entryOf(symbol);
    return entry ? entry->glyph : "?";
}

} // namespace kestrova::ui::SymbolIcons
