#pragma once

// Pieces the picker panels build alike.

#include "ui/panels/FieldLineEdit.hpp"

#include <QFrame>
#include <QLabel>
#include <string_view>

namespace kestrova::ui::PickerWidgets {

/// A label of plain text (never rich text) at `size` points in the secondary colour.
QLabel* label(double size, QFont::Weight weight, QWidget* parent);
/// The magnifying glass before the search field, `width` points wide.
QLabel* searchIcon(int points, int width, QWidget* parent);
/// A search field without frame or background.
FieldLineEdit* searchField(double size, std::string_view placeholder, QWidget* parent);
/// A one-point horizontal line.
QFrame* separator(QWidget* parent);

} // namespace kestrova::ui::PickerWidgets
