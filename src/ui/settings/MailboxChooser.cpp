#include "ui/settings/MailboxChooser.hpp"

#include "app/settings/ArchiveMailboxState.hpp"
#include "ui/settings/FormLabel.hpp"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kestrova::ui {

/// The chooser's matches; each row's text is the whole display path, plain.
class MailboxChooserModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setMatches(std::vector<MailboxMatch> matches) {
        beginResetModel();
        matches_ = std::move(matches);
        endResetModel();
    }
    const MailboxEntry* entryAt(const QModelIndex& index) const {
        return index.isValid() && index.row() < rowCount()
                   ? &matches_[static_cast<std::size_t>(index.row())].entry
                   : nullptr;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(matches_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const MailboxEntry* entry = entryAt(index);
        if (!entry || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
            return {};
        }
        return qString(pathText(entry->displayPath));
    }

private:
    std::vector<MailboxMatch> matches_;
};

namespace {

constexpr int rowPadding = 4;

/// A row: the path left-aligned across the whole width, 4 points above and below, and a thin
/// divider under it, the last row's too.
class ChooserRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), option.fontMetrics.height() + 2 * rowPadding + 1};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        if (option.state & QStyle::State_MouseOver) {
            painter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
        }
        const QRect text = option.rect.adjusted(4, rowPadding, -4, -rowPadding - 1);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

MailboxChooser::MailboxChooser(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), field_(new QLineEdit),
      cancel_(new QPushButton("Cancel")), list_(new QListView), model_(new MailboxChooserModel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 7, 12, 7);
    column->setSpacing(8);
    auto* searchLine = new QHBoxLayout;
    field_->setPlaceholderText(QStringLiteral("Search Mailboxes"));
    field_->setClearButtonEnabled(false);
    searchLine->addWidget(field_, 1);
    searchLine->addWidget(cancel_);
    column->addLayout(searchLine);
    list_->setModel(model_);
    list_->setItemDelegate(new ChooserRowDelegate(list_));
    list_->setFixedHeight(listHeight);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    column->addWidget(list_);

    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        rank();
        if (actions_.queryEdited) {
            actions_.queryEdited(text.toStdString());
        }
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { actions_.cancel(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const MailboxEntry* entry = model_->entryAt(index)) {
            // Copied: choosing usually closes and deletes this chooser.
            actions_.choose(MailboxEntry(*entry));
        }
    });
}

void MailboxChooser::offer(const std::vector<MailboxEntry>& entries, const std::string& query) {
    if (!search_ || search_->entries != entries) {
        search_.emplace(entries);
    }
    if (field_->text().toStdString() != query) {
        field_->setText(qString(query));
    }
    rank();
}

void MailboxChooser::rank() {
    model_->setMatches(search_ ? search_->results(field_->text().toStdString())
                               : std::vector<MailboxMatch>{});
}

std::vector<std::string> MailboxChooser::rows() const {
    std::vector<std::string> texts;
    for (int row = 0; row < model_->rowCount(); ++row) {
        texts.push_back(model_->index(row).data().toString().toStdString());
    }
    return texts;
}

} // namespace kestrova::ui
