/*
 * Builds the palette's search header, list and footer, and passes new lines to the model. The
 * constructor fills footer_, which setChord() writes to, and creates the list that show()
 * refreshes.
 */
#include "ui/pickers/PalettePanel.hpp"

#include "ui/pickers/PaletteLineDelegate.hpp"

namespace kestrova::ui {

PalettePanel::PalettePanel() : PickerListPanel(PaletteLines::panelWidth) {
    const PickerWidgets::SearchHeader header =
        PickerWidgets::searchHeader(placeholder, accessibilityLabel, content());
    addHeader(header.header, header.field);
    column().addWidget(makeList<PaletteLineDelegate>(), 1);
    footer_ = addFooter(footerHint);
}

void PalettePanel::setChord(const KeyChord& chord) {
    footer_.right->setText(QString::fromStdString(chord.label()) + PickerWidgets::qtText(chordHintTail));
}

void PalettePanel::show(std::shared_ptr<const PaletteRows> lines, const std::optional<std::string>& status,
                        std::optional<int> highlight) {
    // The view's rows are read before the swap, so they describe the list as it was last shown.
    model_->setLines(std::move(lines), list().rowsInView());
    settle(PaletteLines::rowHeight, status, highlight);
}

bool PalettePanel::isEditing() const {
    return field().hasFocus();
}

void PalettePanel::setCaret(int offset) {
    // Leaves no selection behind, so the next typed character is inserted and does not replace
    // text.
    field().deselect();
    field().setCursorPosition(offset);
}

} // namespace kestrova::ui
