#include "ui/pickers/MailboxPickerPanel.hpp"

#include "app/pickers/MailboxPicker.hpp"
#include "ui/pickers/MailboxMatchDelegate.hpp"
#include "ui/pickers/MailboxMatchesModel.hpp"
#include "ui/pickers/PickerWidgets.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

// The title and the search field above the list, 76 points high with the separator.
constexpr int headerHeight = 75;

} // namespace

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

    auto* header = new QWidget(content);
    header->setFixedHeight(headerHeight);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 10, 0, 0);
    headerColumn->setSpacing(6);
    title_ = PickerWidgets::label(11, QFont::DemiBold, header);
    title_->setContentsMargins(18, 0, 18, 0);
    headerColumn->addWidget(title_);
    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(16, 0, 18, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(PickerWidgets::searchIcon(17, 22, header));
    field_ = PickerWidgets::searchField(20, placeholder, header);
    searchRow->addWidget(field_);
    headerColumn->addLayout(searchRow);
    headerColumn->addStretch();
    column->addWidget(header);
    column->addWidget(PickerWidgets::separator(content));

    auto* listArea = new QWidget(content);
    auto* stack = new QGridLayout(listArea);
    stack->setContentsMargins(0, 0, 0, 0);
    list_ = new PickerListView(listInset_, listArea);
    model_ = new MailboxMatchesModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new MailboxMatchDelegate(list_));
    status_ = PickerWidgets::label(13, QFont::Normal, listArea);
    status_->setAlignment(Qt::AlignCenter);
    status_->setContentsMargins(18, 0, 18, 0);
    status_->hide();
    stack->addWidget(list_, 0, 0);
    stack->addWidget(status_, 0, 0);
    column->addWidget(listArea, 1);

    panel_->setField(field_);
    field_->onCommand = [this](FieldCommand command) {
        return hooks_.onFieldCommand && hooks_.onFieldCommand(command);
    };
    panel_->routing.onControlKey = [this](const std::string& character) {
        return hooks_.onControlKey && hooks_.onControlKey(character);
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
    QObject::connect(list_, &QListView::doubleClicked, list_, [this](const QModelIndex& index) {
        if (index.isValid() && hooks_.onDoubleClick) {
            hooks_.onDoubleClick(index.row());
        }
    });
}

void MailboxPickerPanel::setTitle(const std::string& title) {
    title_->setText(QString::fromStdString(title));
}

void MailboxPickerPanel::show(const std::vector<MailboxMatch>& matches,
                              const std::optional<std::string>& status, std::optional<int> highlight) {
    model_->setMatches(matches);
    if (const std::optional<double> top = list_->firstRowTop();
        top && *top > 0 && *top < MailboxPicker::rowHeight) {
        listInset_ = *top;
    }
    panel_->background().contentWidget()->layout()->activate();
    status_->setText(status ? QString::fromStdString(*status) : QString());
    status_->setVisible(status.has_value());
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
