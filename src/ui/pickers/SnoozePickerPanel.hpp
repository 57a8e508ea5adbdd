#pragma once

#include "app/pickers/SnoozePickerView.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"
#include "ui/pickers/PickerListView.hpp"
#include "ui/pickers/SnoozeRowDelegate.hpp"

#include <QLabel>
#include <memory>

namespace kestrova::ui {

/// The snooze picker's panel: "Snooze until…" over the field for a typed moment, and the rows. It
/// only draws and reports; its controller decides.
class SnoozePickerPanel final : public SnoozePickerView {
public:
    SnoozePickerPanel();
    ~SnoozePickerPanel() override;
    SnoozePickerPanel(const SnoozePickerPanel&) = delete;
    SnoozePickerPanel& operator=(const SnoozePickerPanel&) = delete;

    /// A row's height from a label in the default font, measured once.
    static double measuredRowHeight();

    std::shared_ptr<KeyPanelWindow> window() override { return panel_; }
    void setHooks(Hooks hooks) override { hooks_ = std::move(hooks); }
    void show(const std::vector<SnoozeRow>& rows, std::optional<int> highlight) override;
    void setHighlight(std::optional<int> row) override;
    std::optional<int> selectedRow() const override;
    std::string fieldText() const override;
    void setFieldText(const std::string& text) override;
    double rowHeight() const override { return measuredRowHeight(); }
    double listInset() const override { return listInset_; }

    KeyPanel& panel() const { return *panel_; }
    FieldLineEdit& field() const { return *field_; }
    PickerListView& list() const { return *list_; }
    const QLabel& title() const { return *title_; }

private:
    void build();

    /// Measured from the list at run time; the same for every snooze picker.
    static inline double listInset_ = 10;

    std::shared_ptr<KeyPanel> panel_;
    QLabel* title_ = nullptr;
    FieldLineEdit* field_ = nullptr;
    PickerListView* list_ = nullptr;
    SnoozeRowsModel* model_ = nullptr;
    Hooks hooks_;
};

} // namespace kestrova::ui
