/*
 * Puts the palette together from a search header, a list that takes the spare height and a footer.
 * Later calls only update those parts: setChord() rewrites the footer's right label, and show()
 * swaps the lines and then settles the list.
 */
#include "ui/pickers/PalettePickerPanel.hpp"

#include "ui/pickers/PaletteLineDelegate.hpp"

namespace kestrova::ui {

PalettePickerPanel::PalettePickerPanel() : PickerListPanel(PaletteLines::panelWidth) {
    const PickerWidgets::SearchHeader header =
        PickerWidgets::searchHeader(placeholder, accessibilityLabel, content());
    addHeader(header.header, header.field);
    column().addWidget(makeList<PaletteLineDelegate>(), 1);
    footer_ = addFooter(footerHint);
}

void PalettePickerPanel::setChord(const std::string& chord) {
    footer_.right->setText(QString::fromStdString(chord) + PickerWidgets::qtText(chordHintTail));
}

void PalettePickerPanel::show(std::shared_ptr<const PaletteRows> lines,
                              const std::optional<std::string>& status, std::optional<int> highlight) {
    model_->setLines(std::move(lines), list().rowsInView());
    // Must come after setLines(), because the highlight is a line number in the new set.
    settle(PaletteLines::rowHeight, status, highlight);
}

bool PalettePickerPanel::isEditing() const {
    return field().hasFocus();
}

void PalettePickerPanel::setCaret(int offset) {
    // Drops any selection before the caret moves. The offset counts QString's UTF-16 units, not
    // whole characters.
    field().deselect();
    field().setCursorPosition(offset);
}

} // namespace kestrova::ui
