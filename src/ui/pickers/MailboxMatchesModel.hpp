#pragma once

#include "app/pickers/MailboxRows.hpp"

#include <QAbstractListModel>
#include <memory>

namespace kestrova::ui {

/// The mailbox picker's matches as a list model over the controller's rows, which make a match
/// only when the list draws it. The display text is the mailbox's path as shown, plain text.
class MailboxMatchesModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    /// Replaces every match with one reset.
    void setMatches(std::shared_ptr<const MailboxRows> matches);
    /// The match at the index of a view over this model; nothing outside the matches.
    static const MailboxMatch* matchAt(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const MailboxRows> matches_;
};

} // namespace kestrova::ui
