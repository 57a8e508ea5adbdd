#pragma once

#include "ui/pickers/PickerLineDelegate.hpp"

namespace kestrova::ui {

/// Draws the palette's lines: a heading's text, or a row's symbol, title with its matched letters
/// bold, detail and key caps; a selected row in the emphasized colours. A line's height comes from
/// its kind alone, so laying out thousands of lines measures no text.
class PaletteLineDelegate final : public PickerLineDelegate {
public:
    explicit PaletteLineDelegate(QObject* parent);
};

} // namespace kestrova::ui
