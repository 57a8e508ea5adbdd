#pragma once

// Pieces the picker panels build alike.

#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"
#include "ui/pickers/PickerListView.hpp"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::ui::PickerWidgets {

/// A label of plain text (never rich text) at `size` points in the secondary colour.
QLabel* label(double size, QFont::Weight weight, QWidget* parent);
/// A label showing `text`.
QLabel* label(std::string_view text, double size, QFont::Weight weight, QWidget* parent);
/// The symbol before a field, `points` large in a box `width` points wide, in the secondary colour.
QLabel* symbolIcon(std::string_view symbol, int points, int width, QWidget* parent);
/// A search field without frame or background.
FieldLineEdit* searchField(double size, std::string_view placeholder, QWidget* parent);
/// A one-point horizontal line.
QFrame* separator(QWidget* parent);
/// A one-point vertical line.
QFrame* verticalSeparator(QWidget* parent);

/// The column every picker panel stacks its parts in, filling the panel's glass.
QVBoxLayout* column(KeyPanel& panel);
/// After the list took new lines: keeps the empty space the list measured above its first row
/// in `inset` (when it lies between 0 and a row's height) and lays the panel out at once, so the
/// picker places it at its new height.
void settle(KeyPanel& panel, const PickerListView& list, double rowHeight, double& inset);

/// The header of the palette and the snippet picker: a magnifying glass and a 17-point search
/// field, 51 points high.
struct SearchHeader {
    QWidget* header;
    FieldLineEdit* field;
};
SearchHeader searchHeader(std::string_view placeholder, std::string_view accessibleName, QWidget* parent);

/// The header of the mailbox and snooze pickers: an 11-point title over a 20-point field with a
/// symbol before it, 75 points high.
struct TitledHeader {
    QWidget* header;
    QLabel* title;
    FieldLineEdit* field;
};
TitledHeader titledHeader(std::string_view symbol, std::string_view placeholder, QWidget* parent);

/// The key hints at the left of a 27-point footer, and a label at its right.
struct Footer {
    QWidget* bar;
    QLabel* hint;
    QLabel* right;
};
Footer footer(std::string_view hint, QWidget* parent);

/// A picker's list with its status line laid over it.
struct StatusList {
    QWidget* area;
    PickerListView* list;
    QLabel* status;
};
StatusList statusList(double inset, QWidget* parent);
/// Shows `text` in the status line, which is hidden when there is none.
void showStatus(QLabel& status, const std::optional<std::string>& text);

QString qtText(std::string_view text);

} // namespace kestrova::ui::PickerWidgets
