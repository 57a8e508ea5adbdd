#include "ui/pickers/PalettePanel.hpp"

#include "ui/pickers/PaletteLineDelegate.hpp"
#include "ui/pickers/PaletteLinesModel.hpp"
#include "ui/pickers/PickerWidgets.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

// The header with the search field is 52 points high with its separator, the footer 28.
constexpr int headerHeight = 51;
constexpr int footerHeight = 27;

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

PalettePanel::PalettePanel()
    : panel_(std::make_shared<KeyPanel>(static_cast<int>(PaletteLines::panelWidth))) {
    build();
}

PalettePanel::~PalettePanel() = default;

void PalettePanel::build() {
    QWidget* content = panel_->background().contentWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(content);
    header->setFixedHeight(headerHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 18, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(PickerWidgets::searchIcon(15, 20, header));
    field_ = PickerWidgets::searchField(17, placeholder, header);
    field_->setAccessibleName(qtText(accessibilityLabel));
    headerRow->addWidget(field_);
    column->addWidget(header);
    column->addWidget(PickerWidgets::separator(content));

    auto* listArea = new QWidget(content);
    auto* stack = new QGridLayout(listArea);
    stack->setContentsMargins(0, 0, 0, 0);
    list_ = new PickerListView(listInset_, listArea);
    model_ = new PaletteLinesModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new PaletteLineDelegate(list_));
    status_ = PickerWidgets::label(13, QFont::Normal, listArea);
    status_->setAlignment(Qt::AlignCenter);
    status_->setContentsMargins(18, 0, 18, 0);
    status_->hide();
    stack->addWidget(list_, 0, 0);
    stack->addWidget(status_, 0, 0);
    column->addWidget(listArea, 1);
    column->addWidget(PickerWidgets::separator(content));

    auto* footerBar = new QWidget(content);
    footerBar->setFixedHeight(footerHeight);
    auto* footerRow = new QHBoxLayout(footerBar);
    footerRow->setContentsMargins(16, 0, 16, 0);
    footer_ = PickerWidgets::label(11.5, QFont::Normal, footerBar);
    footer_->setText(qtText(footerHint));
    footerRight_ = PickerWidgets::label(11.5, QFont::Normal, footerBar);
    footerRow->addWidget(footer_);
    footerRow->addStretch();
    footerRow->addWidget(footerRight_);
    column->addWidget(footerBar);

    panel_->setField(field_);
    field_->onCommand = [this](FieldCommand command) {
        return hooks_.onFieldCommand && hooks_.onFieldCommand(command);
    };
    panel_->routing.onControlKey = [this](const std::string& character) {
        return hooks_.onControlKey && hooks_.onControlKey(character);
    };
    panel_->routing.onCommandKey = [this](const KeyEvent& event) {
        return hooks_.onCommandKey && hooks_.onCommandKey(event);
    };
    panel_->onResignKey = [this] {
        if (hooks_.onResignKey) {
            hooks_.onResignKey();
        }
    };
    QObject::connect(field_, &QLineEdit::textEdited, field_, [this] {
        if (hooks_.onTextChanged) {
            hooks_.onTextChanged();
        }
    });
    QObject::connect(list_, &QListView::clicked, list_, [this](const QModelIndex& index) {
        const PaletteLine* line = PaletteLinesModel::lineAt(index);
        if (line && line->asRow() && hooks_.onClick) {
            hooks_.onClick(index.row());
        }
    });
}

void PalettePanel::setChord(const KeyChord& chord) {
    footerRight_->setText(QString::fromStdString(chord.label()) + qtText(chordHintTail));
}

void PalettePanel::show(const std::vector<PaletteLine>& lines, const std::optional<std::string>& status,
                        std::optional<int> highlight) {
    model_->setLines(lines);
    if (const std::optional<double> top = list_->firstRowTop();
        top && *top > 0 && *top < PaletteLines::rowHeight) {
        listInset_ = *top;
    }
    panel_->background().contentWidget()->layout()->activate();
    status_->setText(status ? QString::fromStdString(*status) : QString());
    status_->setVisible(status.has_value());
    setHighlight(highlight);
}

void PalettePanel::setHighlight(std::optional<int> line) {
    const std::vector<PaletteLine>& lines = model_->lines();
    if (!line || *line < 0 || *line >= static_cast<int>(lines.size()) ||
        !lines[static_cast<std::size_t>(*line)].asRow()) {
        list_->clearSelection();
        list_->keepVisible({}, {});
        return;
    }
    const bool belowHeading = *line > 0 && lines[static_cast<std::size_t>(*line - 1)].asHeading();
    const QModelIndex index = model_->index(*line);
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_->keepVisible(belowHeading ? model_->index(*line - 1) : QModelIndex(), index);
}

std::optional<int> PalettePanel::selectedLine() const {
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? std::nullopt : std::optional(selected.front().row());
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
