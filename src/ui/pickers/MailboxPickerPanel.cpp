#include "ui/pickers/MailboxPickerPanel.hpp"

#include "app/pickers/MailboxPicker.hpp"
#include "ui/pickers/MailboxMatchDelegate.hpp"
#include "ui/pickers/MailboxMatchesModel.hpp"
#include "ui/pickers/PickerHooks.hpp"
#include "ui/pickers/PickerWidgets.hpp"

namespace kestrova::ui {

MailboxPickerPanel::MailboxPickerPanel()
    : panel_(std::make_shared<KeyPanel>(static_cast<int>(MailboxPicker::panelWidth))) {
    build();
}

MailboxPickerPanel::~MailboxPickerPanel() = default;

void MailboxPickerPanel::build() {
    QWidget* content = panel_->background().contentWidget();
    QVBoxLayout* column = PickerWidgets::column(*panel_);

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
    model_->setMatches(std::move(matches), list_->rowsInView());
    PickerWidgets::settle(*panel_, *list_, MailboxPicker::rowHeight, listInset_);
    PickerWidgets::showStatus(*status_, status);
    setHighlight(highlight);
}

void MailboxPickerPanel::setHighlight(std::optional<int> row) {
    list_->highlight(row ? model_->index(*row) : QModelIndex());
}

std::optional<int> MailboxPickerPanel::selectedRow() const {
    return list_->selectedRow();
}

std::string MailboxPickerPanel::fieldText() const {
    return field_->text().toStdString();
}

void MailboxPickerPanel::setFieldText(const std::string& text) {
    field_->setText(QString::fromStdString(text));
}

} // namespace kestrova::ui
