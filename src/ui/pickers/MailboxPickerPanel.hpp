#pragma once

#include "app/pickers/MailboxPickerView.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"
#include "ui/pickers/PickerListView.hpp"

#include <QLabel>
#include <memory>
#include <string_view>

namespace kestrova::ui {

class MailboxMatchesModel;

/// The mailbox picker's panel: its title and search field over the list of matches, or the status
/// line when there are none. It only draws and reports; its controller decides.
class MailboxPickerPanel final : public MailboxPickerView {
public:
    static constexpr std::string_view placeholder = "Search mailboxes";

    MailboxPickerPanel();
    ~MailboxPickerPanel() override;
    MailboxPickerPanel(const MailboxPickerPanel&) = delete;
    MailboxPickerPanel& operator=(const MailboxPickerPanel&) = delete;

    std::shared_ptr<KeyPanelWindow> window() override { return panel_; }
    void setHooks(Hooks hooks) override { hooks_ = std::move(hooks); }
    void setTitle(const std::string& title) override;
    void show(std::shared_ptr<const MailboxRows> matches, const std::optional<std::string>& status,
              std::optional<int> highlight) override;
    void setHighlight(std::optional<int> row) override;
    std::optional<int> selectedRow() const override;
    std::string fieldText() const override;
    void setFieldText(const std::string& text) override;
    double listInset() const override { return listInset_; }

    KeyPanel& panel() const { return *panel_; }
    FieldLineEdit& field() const { return *field_; }
    PickerListView& list() const { return *list_; }
    const QLabel& title() const { return *title_; }
    const QLabel& status() const { return *status_; }

private:
    void build();

    /// Measured from the list at run time; the same for every mailbox picker.
    static inline double listInset_ = 10;

    std::shared_ptr<KeyPanel> panel_;
    QLabel* title_ = nullptr;
    FieldLineEdit* field_ = nullptr;
    PickerListView* list_ = nullptr;
    MailboxMatchesModel* model_ = nullptr;
    QLabel* status_ = nullptr;
    Hooks hooks_;
};

} // namespace kestrova::ui
