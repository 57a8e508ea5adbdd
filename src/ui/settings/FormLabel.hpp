#pragma once

#include "ui/settings/NamedColor.hpp"

#include <QLabel>
#include <string_view>

namespace kestrova::ui {

/// A label of the Settings window. Its text is always plain, since much of it comes from Mail, the
/// user or another Mac; it wraps rather than cuts.
class FormLabel : public QLabel {
public:
    enum class Font { body, callout, caption, headline, title };

    explicit FormLabel(std::string_view text = {}, NamedColor color = NamedColor::primary,
                       Font font = Font::body, QWidget* parent = nullptr);

    /// Changes the text only when it differs, so a selection made in it survives a redraw.
    void display(std::string_view text);
    void setColor(NamedColor color) { paintText(*this, color); }
    /// Lets the user select and copy the text.
    void setSelectable();
};

QString qString(std::string_view text);

} // namespace kestrova::ui
