#include "ui/pickers/SnoozePickerPanel.hpp"

#include "app/pickers/SnoozePicker.hpp"
#include "ui/pickers/PickerHooks.hpp"
#include "ui/pickers/PickerWidgets.hpp"

namespace kestrova::ui {

SnoozePickerPanel::SnoozePickerPanel()
    : panel_(std::make_shared<KeyPanel>(static_cast<int>(SnoozePicker::panelWidth))) {
    build();
}

SnoozePickerPanel::~SnoozePickerPanel() = default;

double SnoozePickerPanel::measuredRowHeight() {
    static const double height = [] {
        QLabel sample(QStringLiteral("Ag"));
        return SnoozePicker::rowHeight(sample.sizeHint().height());
    }();
    return height;
}

void SnoozePickerPanel::build() {
    QWidget* content = panel_->background().contentWidget();
    QVBoxLayout* column = PickerWidgets::column(*panel_);

    const PickerWidgets::TitledHeader header =
        PickerWidgets::titledHeader("clock", SnoozePicker::placeholder, content);
    title_ = header.title;
    title_->setText(PickerWidgets::qtText(SnoozePicker::title));
    field_ = header.field;
    column->addWidget(header.header);
    column->addWidget(PickerWidgets::separator(content));

    list_ = new PickerListView(listInset_, content);
    model_ = new SnoozeRowsModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new SnoozeRowDelegate(list_));
    column->addWidget(list_, 1);

    PickerHooks::forward(*panel_, *field_, hooks_);
    QObject::connect(list_, &QListView::clicked, list_, [this](const QModelIndex& index) {
        const SnoozeRow* row = SnoozeRowsModel::lineAt(index);
        if (row && row->isSelectable() && hooks_.onClick) {
            hooks_.onClick(index.row());
        }
    });
}

void SnoozePickerPanel::show(const std::vector<SnoozeRow>& rows, std::optional<int> highlight) {
    model_->setLines(rows, list_->rowsInView());
    PickerWidgets::settle(*panel_, *list_, rowHeight(), listInset_);
    setHighlight(highlight);
}

void SnoozePickerPanel::setHighlight(std::optional<int> row) {
    const std::vector<SnoozeRow>& rows = model_->lines();
    const bool selectable = row && *row >= 0 && *row < static_cast<int>(rows.size()) &&
                            rows[static_cast<std::size_t>(*row)].isSelectable();
    list_->highlight(selectable ? model_->index(*row) : QModelIndex());
}

std::optional<int> SnoozePickerPanel::selectedRow() const {
    return list_->selectedRow();
}

std::string SnoozePickerPanel::fieldText() const {
    return field_->text().toStdString();
}

void SnoozePickerPanel::setFieldText(const std::string& text) {
    field_->setText(QString::fromStdString(text));
}

} // namespace kestrova::ui
