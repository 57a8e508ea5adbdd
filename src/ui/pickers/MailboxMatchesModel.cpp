/*
 * Serves a shared, read-only set of mailbox rows as a flat list. setMatches() swaps the whole set,
 * and data() reads through matchAt(), the same lookup the delegate paints from.
 */
#include "ui/pickers/MailboxMatchesModel.hpp"

#include "app/pickers/TextRuns.hpp"

namespace kestrova::ui {

void MailboxMatchesModel::setMatches(std::shared_ptr<const MailboxRows> matches, RowSpan inView) {
    // Keeps the previous rows readable after matches_ is replaced. On the first call it is null,
    // so equal heights are not claimed.
    std::shared_ptr<const MailboxRows> old = matches_;
    const int count = matches ? static_cast<int>(matches->size()) : 0;
    // Every match is drawn equally high.
    replaceLines(
        count, old != nullptr, inView, [&] { matches_ = std::move(matches); },
        [&](int row) {
            // Dereferences both sets, so it may run only after the swap and for a row that both
            // have.
            return (*old)[static_cast<std::size_t>(row)] != (*matches_)[static_cast<std::size_t>(row)];
        });
}

const MailboxMatch* MailboxMatchesModel::matchAt(const QModelIndex& index) {
    const auto* model = dynamic_cast<const MailboxMatchesModel*>(index.model());
    // An index from another kind of model, such as a proxy, fails the cast and yields null.
    if (!model || !index.isValid() || index.row() >= model->rowCount()) {
        return nullptr;
    }
    return &(*model->matches_)[static_cast<std::size_t>(index.row())];
}

int MailboxMatchesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !matches_ ? 0 : static_cast<int>(matches_->size());
}

QVariant MailboxMatchesModel::data(const QModelIndex& index, int role) const {
    const MailboxMatch* match =
        role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? matchAt(index) : nullptr;
    if (!match) {
        return {};
    }
    return QString::fromStdString(TextRuns::plainText(TextRuns::mailboxPath(*match)));
}

} // namespace kestrova::ui
