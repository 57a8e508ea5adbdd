#pragma once

#include "app/pickers/MailboxPickerView.hpp"
#include "ui/pickers/MailboxMatchesModel.hpp"
#include "ui/pickers/PickerListPanel.hpp"

#include <QLabel>
#include <memory>
#include <string_view>

namespace kestrova::ui {

/// The mailbox picker's panel: its title and search field over the list of matches, or the status
/// line when there are none.
class MailboxPickerPanel final : public PickerListPanel<MailboxPickerView, MailboxMatchesModel> {
public:
    static constexpr std::string_view placeholder = "Search mailboxes";

    MailboxPickerPanel();

    void setTitle(const std::string& title) override;
    void show(std::shared_ptr<const MailboxRows> matches, const std::optional<std::string>& status,
              std::optional<int> highlight) override;
    std::optional<int> selectedRow() const override { return list().selectedRow(); }
    double listInset() const override { return listInset_; }

    const QLabel& title() const { return *title_; }

private:
    QLabel* title_ = nullptr;
};

} // namespace kestrova::ui
