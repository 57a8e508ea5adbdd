#include "ui/pickers/MailboxPickerPanel.hpp"

#include "app/pickers/MailboxPicker.hpp"
#include "ui/pickers/MailboxMatchDelegate.hpp"
#include "ui/pickers/MailboxMatchesModel.hpp"
#include "ui/pickers/PickerHooks.hpp"
#include "ui/pickers/PickerWidgets.hpp"

#include <QVBoxLayout>

namespace kestrova::ui {

MailboxPickerPanel::MailboxPickerPanel()
    : panel_(std::make_shared<KeyPanel>(static_cast<int>(MailboxPicker::panelWidth))) {
    build();
}

MailboxPickerPanel::~MailboxPickerPanel() = default;

void MailboxPickerPanel::build() {
    QWidget* content = panel_->background().contentWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const PickerWidgets::TitledHeader header =
        PickerWidgets::titledHeader("magnifyingglass", placeholder, content);
    title_ = header.title;
    field_ = header.field;
    column->addWidget(header.header);
    column->addWidget(PickerWidgets::separator(content));

    const PickerWidgets::StatusList list = PickerWidgets::statusList(listInset_, content);
    list_ = list.list;
    status_ = list.status;
    model_ = new MailboxMatchesModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new MailboxMatchDelegate(list_));
    column->addWidget(list.area, 1);

    PickerHooks::forward(*panel_, *field_, hooks_);
    QObject::connect(list_, &QListView::doubleClicked, list_, [this](const QModelIndex& index) {
        if (index.isValid() && hooks_.onDoubleClick) {
            hooks_.onDoubleClick(index.row());
        }
    });
}

void MailboxPickerPanel::setTitle(const std::string& title) {
    title_->setText(QString::fromStdString(title));
}

void MailboxPickerPanel::show(std::shared_ptr<const MailboxRows> matches,
                              const std::optional<std::string>& status, std::optional<int> highlight) {
    model_->setMatches(std::move(matches));
    if (const std::optional<double> top = list_->firstRowTop();
        top && *top > 0 && *top < MailboxPicker::rowHeight) {
        listInset_ = *top;
    }
    panel_->background().contentWidget()->layout()->activate();
    PickerWidgets::showStatus(*status_, status);
    setHighlight(highlight);
}

void MailboxPickerPanel::setHighlight(std::optional<int> row) {
    if (!row || *row < 0 || *row >= model_->rowCount()) {
        list_->clearSelection();
        list_->keepVisible({}, {});
        return;
    }
    const QModelIndex index = model_->index(*row);
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_->keepVisible({}, index);
}

std::optional<int> MailboxPickerPanel::selectedRow() const {
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? std::nullopt : std::optional(selected.front().row());
}

std::string MailboxPickerPanel::fieldText() const {
    return field_->text().toStdString();
}

void MailboxPickerPanel::setFieldText(const std::string& text) {
    field_->setText(QString::fromStdString(text));
}

} // namespace kestrova::ui
