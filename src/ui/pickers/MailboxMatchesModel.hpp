#pragma once

#include "core/matching/MailboxMatch.hpp"

#include <QAbstractListModel>
#include <vector>

namespace kestrova::ui {

/// The mailbox picker's matches as a list model. The display text is the mailbox's path as shown,
/// plain text.
class MailboxMatchesModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    /// Replaces every match with one reset.
    void setMatches(std::vector<MailboxMatch> matches);
    /// The match at the index of a view over this model; nothing outside the matches.
    static const MailboxMatch* matchAt(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<MailboxMatch> matches_;
};

} // namespace kestrova::ui
