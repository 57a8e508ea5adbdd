/*
 * Turns the named colours into three forms: a string, a QColor and a painted widget. paintText
 * stores the string from rawValue as a property on the widget, and namedColor later compares that
 * property with the same strings to get the name back. No state is kept outside the widget itself.
 */
#include "ui/settings/NamedColor.hpp"

#include <QPalette>
#include <QVariant>

namespace kestrova::ui {

namespace {

constexpr const char* property = "namedColor";
// namedColor searches this list, so a new enumerator must be added here too, or a widget painted
// with it reads back as primary.
constexpr NamedColor all[] = {NamedColor::primary, NamedColor::secondary, NamedColor::accent,
                              NamedColor::orange,  NamedColor::red,       NamedColor::green,
                              NamedColor::grey};

} // namespace

std::string_view rawValue(NamedColor color) {
    switch (color) {
    case NamedColor::primary:
        return "primary";
    case NamedColor::secondary:
        return "secondary";
    case NamedColor::accent:
        return "accent";
    case NamedColor::orange:
        return "orange";
    case NamedColor::red:
        return "red";
    case NamedColor::green:
        return "green";
    case NamedColor::grey:
        return "grey";
    }
    return "primary";
}

QColor qColor(NamedColor color, const QPalette& palette) {
    switch (color) {
    case NamedColor::primary:
        return palette.color(QPalette::WindowText);
    case NamedColor::secondary:
        return palette.color(QPalette::PlaceholderText);
    case NamedColor::accent:
        return palette.color(QPalette::Highlight);
    case NamedColor::orange:
        return {0xFF, 0x95, 0x00};
    case NamedColor::red:
        return {0xFF, 0x3B, 0x30};
    case NamedColor::green:
        return {0x34, 0xC7, 0x59};
    case NamedColor::grey:
        return {0x8E, 0x8E, 0x93};
    }
    return palette.color(QPalette::WindowText);
}

void paintText(QWidget& widget, NamedColor color) {
    QPalette palette = widget.palette();
    const QColor text = qColor(color, palette);
    palette.setColor(QPalette::WindowText, text);
    // Buttons draw their text with ButtonText rather than WindowText, so both roles are set.
    palette.setColor(QPalette::ButtonText, text);
    widget.setPalette(palette);
    widget.setProperty(property,
                       QString::fromUtf8(rawValue(color).data(), static_cast<int>(rawValue(color).size())));
}

// A widget that was never painted has no such property; its name is then empty, matches nothing
// and gives primary.
NamedColor namedColor(const QWidget& widget) {
    const QString name = widget.property(property).toString();
    for (const NamedColor color : all) {
        if (name.toStdString() == rawValue(color)) {
            return color;
        }
    }
    return NamedColor::primary;
}

} // namespace kestrova::ui
