#include "ui/pickers/PalettePanel.hpp"

#include "ui/pickers/PaletteLineDelegate.hpp"
#include "ui/pickers/PaletteLinesModel.hpp"
#include "ui/pickers/PickerHooks.hpp"
#include "ui/pickers/PickerWidgets.hpp"

namespace kestrova::ui {

using PickerWidgets::qtText;

PalettePanel::PalettePanel()
    : panel_(std::make_shared<KeyPanel>(static_cast<int>(PaletteLines::panelWidth))) {
    build();
}

PalettePanel::~PalettePanel() = default;

void PalettePanel::build() {
    QWidget* content = panel_->background().contentWidget();
    QVBoxLayout* column = PickerWidgets::column(*panel_);

    const PickerWidgets::SearchHeader header =
        PickerWidgets::searchHeader(placeholder, accessibilityLabel, content);
    field_ = header.field;
    column->addWidget(header.header);
    column->addWidget(PickerWidgets::separator(content));

    const PickerWidgets::StatusList list = PickerWidgets::statusList(listInset_, content);
    list_ = list.list;
    status_ = list.status;
    model_ = new PaletteLinesModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new PaletteLineDelegate(list_));
    column->addWidget(list.area, 1);
    column->addWidget(PickerWidgets::separator(content));

    const PickerWidgets::Footer footer = PickerWidgets::footer(footerHint, content);
    footer_ = footer.hint;
    footerRight_ = footer.right;
    column->addWidget(footer.bar);

    PickerHooks::forward(*panel_, *field_, hooks_);
    PickerHooks::forwardCommandKeys(*panel_, hooks_);
    QObject::connect(list_, &QListView::clicked, list_, [this](const QModelIndex& index) {
        if (index.isValid() && !PaletteLinesModel::isHeadingAt(index) && hooks_.onClick) {
            hooks_.onClick(index.row());
        }
    });
}

void PalettePanel::setChord(const KeyChord& chord) {
    footerRight_->setText(QString::fromStdString(chord.label()) + qtText(chordHintTail));
}

void PalettePanel::show(std::shared_ptr<const PaletteRows> lines, const std::optional<std::string>& status,
                        std::optional<int> highlight) {
    model_->setLines(std::move(lines), list_->rowsInView());
    PickerWidgets::settle(*panel_, *list_, PaletteLines::rowHeight, listInset_);
    PickerWidgets::showStatus(*status_, status);
    setHighlight(highlight);
}

void PalettePanel::setHighlight(std::optional<int> line) {
    const QModelIndex index = line ? model_->index(*line) : QModelIndex();
    if (!index.isValid() || PaletteLinesModel::isHeadingAt(index)) {
        list_->highlight({});
        return;
    }
    const QModelIndex above = model_->index(*line - 1);
    list_->highlight(index, PaletteLinesModel::isHeadingAt(above) ? above : QModelIndex());
}

std::optional<int> PalettePanel::selectedLine() const {
    return list_->selectedRow();
}

std::string PalettePanel::fieldText() const {
    return field_->text().toStdString();
}

void PalettePanel::setFieldText(const std::string& text) {
    field_->setText(QString::fromStdString(text));
}

bool PalettePanel::isEditing() const {
    return field_->hasFocus();
}

void PalettePanel::setCaret(int offset) {
    field_->deselect();
    field_->setCursorPosition(offset);
}

} // namespace kestrova::ui
