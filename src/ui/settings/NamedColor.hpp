#pragma once

// The few colours the Settings window names. Qt has no accent role, so the accent is the palette's
// highlight. A widget painted with one keeps its name in the "namedColor" property, so tests can
// tell an orange warning from a grey note without reading pixels.

#include <QColor>
#include <QWidget>
#include <string_view>

namespace kestrova::ui {

enum class NamedColor { primary, secondary, accent, orange, red, green, grey };

std::string_view rawValue(NamedColor color);
QColor qColor(NamedColor color, const QPalette& palette);
/// Sets the widget's text colour and its "namedColor" property.
void paintText(QWidget& widget, NamedColor color);
/// The name `paintText` gave the widget; primary when none.
NamedColor namedColor(const QWidget& widget);

} // namespace kestrova::ui
