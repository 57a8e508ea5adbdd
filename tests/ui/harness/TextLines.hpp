#pragma once

#include <QFontMetrics>
#include <QLabel>

namespace kestrova::uitest {

/// Whether the label sets its text on a single line: as wide as the text and one line high.
inline bool onOneLine(const QLabel& label) {
    const QFontMetrics metrics(label.font());
    return label.width() >= metrics.horizontalAdvance(label.text()) &&
           label.height() < 2 * metrics.lineSpacing();
}

} // namespace kestrova::uitest
