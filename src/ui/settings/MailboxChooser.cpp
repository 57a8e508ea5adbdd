/*
 * Narrows a list of mailboxes by a typed query and reports the chosen entry, the edits and a
 * cancel through actions_. Both offer() and typing end in rank(), which searches, fills the model,
 * tells keys_ the new row count and shows the highlight. The field's commands go to keys_, which
 * calls back to move the highlight, choose or cancel; a click goes straight to chooseRow(). keys_
 * owns the highlighted row, and showHighlight() copies it to the list's selection.
 */
#include "ui/settings/MailboxChooser.hpp"

#include "app/settings/ArchiveMailboxState.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/settings/FormLabel.hpp"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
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
        // A reset drops the view's selection and invalidates its indexes, so rank() has to show
        // the highlight again afterwards.
        beginResetModel();
        matches_ = std::move(matches);
        endResetModel();
    }
    // Null for an invalid index or a row past the end. The pointer leads into matches_ and is good
    // until the next setMatches().
    const MailboxEntry* entryAt(const QModelIndex& index) const {
        return index.isValid() && index.row() < rowCount()
                   ? &matches_[static_cast<std::size_t>(index.row())].entry
                   : nullptr;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A valid parent is a row, and rows of a flat list have no children.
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
/// divider under it, the last row's too. The highlighted row is filled as a selection is.
class ChooserRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The extra 1 is the divider: a font 16 high gives 16 + 8 + 1 = 25.
        return {option.rect.width(), option.fontMetrics.height() + 2 * rowPadding + 1};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const bool highlighted = (option.state & QStyle::State_Selected) != 0;
        if (highlighted) {
            painter->fillRect(option.rect, option.palette.color(QPalette::Highlight));
        } else if (option.state & QStyle::State_MouseOver) {
            painter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
        }
        // Takes the padding and the divider off again, so a row 25 high leaves 25 - 4 - 5 = 16 for
        // the text.
        const QRect text = option.rect.adjusted(4, rowPadding, -4, -rowPadding - 1);
        painter->setPen(option.palette.color(highlighted ? QPalette::HighlightedText : QPalette::Text));
        // Eliding in the middle keeps both the start of a long path and the mailbox's own name at
        // its end.
        painter->drawText(
            text, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

// choose and cancel are called without a test, so the caller must set both; queryEdited may be
// empty. The highlight callback ignores its row because showHighlight() asks keys_ for it.
MailboxChooser::MailboxChooser(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), keys_({.highlight = [this](int) { showHighlight(); },
                                                            .choose = [this](int row) { chooseRow(row); },
                                                            .cancel = [this] { actions_.cancel(); }}),
      field_(new FieldLineEdit), cancel_(new QPushButton("Cancel")), list_(new QListView),
      model_(new MailboxChooserModel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 7, 12, 7);
    column->setSpacing(8);
    auto* searchLine = new QHBoxLayout;
    field_->setPlaceholderText(QStringLiteral("Search Mailboxes"));
    field_->setClearButtonEnabled(false);
    field_->onCommand = [this](FieldCommand command) { return keys_.fieldCommand(command); };
    field_->tabLeavesField = true;
    searchLine->addWidget(field_, 1);
    searchLine->addWidget(cancel_);
    column->addLayout(searchLine);
    list_->setModel(model_);
    list_->setItemDelegate(new ChooserRowDelegate(list_));
    list_->setFixedHeight(listHeight);
    // The selection is the highlight the field's keys move; a click chooses at once.
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Holds because the delegate's height depends on the font and not on the row; a delegate with
    // varying heights would need this off.
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    column->addWidget(list_);

    // textEdited fires for the user's edits and not for setText(), so a query set by offer() isn't
    // reported back as an edit. The list is ranked before the caller hears of the new text.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        rank();
        if (actions_.queryEdited) {
            actions_.queryEdited(text.toStdString());
        }
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { actions_.cancel(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
}

void MailboxChooser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Typed letters search as soon as the chooser opens, without a click into the field first.
    if (!opened_) {
        opened_ = true;
        field_->setFocus(Qt::OtherFocusReason);
    }
}

void MailboxChooser::chooseRow(int row) {
    // A row out of range gives an invalid index and so a null entry, and nothing is chosen.
    if (const MailboxEntry* entry = model_->entryAt(model_->index(row))) {
        // Copied: choosing usually closes and deletes this chooser.
        actions_.choose(MailboxEntry(*entry));
    }
}

void MailboxChooser::offer(const std::vector<MailboxEntry>& entries, const std::string& query) {
    // The search is rebuilt when the entries differ; the same entries offered again reuse it.
    if (!search_ || search_->entries != entries) {
        search_.emplace(entries);
    }
    // Setting the same text again would move the cursor to the end while the user edits in the
    // middle.
    if (field_->text().toStdString() != query) {
        field_->setText(qString(query));
    }
    rank();
}

void MailboxChooser::rank() {
    // Before the first offer() there is no search, and the list is empty.
    model_->setMatches(search_ ? search_->results(field_->text().toStdString())
                               : std::vector<MailboxMatch>{});
    // keys_ must learn the new count before the highlight is read: a highlight on row 7 means
    // nothing once 3 matches are left.
    keys_.listed(model_->rowCount());
    showHighlight();
}

void MailboxChooser::showHighlight() {
    const std::optional<int> row = keys_.highlighted();
    // No highlight becomes an invalid index, which stands for no current row and is not scrolled
    // to.
    const QModelIndex index = row ? model_->index(*row) : QModelIndex();
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid()) {
        list_->scrollTo(index);
    }
    list_->viewport()->update();
}

std::vector<std::string> MailboxChooser::rows() const {
    std::vector<std::string> texts;
    for (int row = 0; row < model_->rowCount(); ++row) {
        texts.push_back(model_->index(row).data().toString().toStdString());
    }
    return texts;
}

} // namespace kestrova::ui
