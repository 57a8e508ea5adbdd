#pragma once

#include "app/pickers/MailboxRows.hpp"
#include "ui/pickers/PickerListModel.hpp"

#include <memory>

namespace kestrova::ui {

/// The mailbox picker's matches as a list model over the controller's rows, which make a match
/// only when the list draws it. The display text is the mailbox's path as shown, plain text.
class MailboxMatchesModel final : public PickerListModel {
public:
    using PickerListModel::PickerListModel;

    /// Replaces the matches, repainting the rows of `inView` that changed.
    void setMatches(std::shared_ptr<const MailboxRows> matches, RowSpan inView);
    /// The match at the index of a view over this model; nothing outside the matches.
    static const MailboxMatch* matchAt(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const MailboxRows> matches_;
};

} // namespace kestrova::ui
