#pragma once

#include "app/pickers/PickerView.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"
#include "ui/pickers/PickerHooks.hpp"
#include "ui/pickers/PickerListView.hpp"
#include "ui/pickers/PickerWidgets.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::ui {

/// What every picker panel has alike: the key panel with the column of its parts, the search field
/// in the header at the top, the list of `Model`'s lines with the status line over it, and the hooks
/// its controller set, to which the field, the keys, the list and the window report. A panel adds
/// its parts from the top down: `addHeader`, then the list from `makeList`, then its own. It only
/// draws and reports; its controller decides.
template <typename View, typename Model> class PickerListPanel : public View {
public:
    PickerListPanel(const PickerListPanel&) = delete;
    PickerListPanel& operator=(const PickerListPanel&) = delete;

    std::shared_ptr<KeyPanelWindow> window() override { return panel_; }
    void setHooks(PickerView::Hooks hooks) override { hooks_ = std::move(hooks); }
    void setHighlight(std::optional<int> line) override {
        const std::optional<int> highlighted = list_->highlight(line);
        if (hooks_.onHighlight) {
            hooks_.onHighlight(highlighted);
        }
    }
    std::string fieldText() const override { return field_->text().toStdString(); }
    void setFieldText(const std::string& text) override { field_->setText(QString::fromStdString(text)); }

    KeyPanel& panel() const { return *panel_; }
    FieldLineEdit& field() const { return *field_; }
    PickerListView& list() const { return *list_; }
    const QLabel& status() const { return *status_; }

protected:
    explicit PickerListPanel(double width)
        : panel_(std::make_shared<KeyPanel>(static_cast<int>(width))),
          column_(PickerWidgets::column(*panel_)) {}
    ~PickerListPanel() override = default;

    QWidget* content() const { return panel_->background().contentWidget(); }
    QVBoxLayout& column() const { return *column_; }

    /// Puts the header holding the search field at the top of the column, with a line under it.
    void addHeader(QWidget* header, FieldLineEdit* field) {
        field_ = field;
        column_->addWidget(header);
        column_->addWidget(PickerWidgets::separator(content()));
    }
    /// The list of the lines in `model_`, drawn by a `Delegate`, with the status line over it; the
    /// panel lays it out below the header. From here on the panel reports to the hooks.
    template <typename Delegate> QWidget* makeList() {
        const PickerWidgets::StatusList made = PickerWidgets::statusList(listInset_, content());
        list_ = made.list;
        status_ = made.status;
        model_ = new Model(list_);
        list_->setModel(model_);
        list_->setItemDelegate(new Delegate(list_));
        PickerHooks::forward(*panel_, *field_, *list_, hooks_);
        return made.area;
    }
    /// A line, then the footer with the key hints at its left, at the bottom of the column.
    PickerWidgets::Footer addFooter(std::string_view hint) {
        if (list_ != nullptr) {
            list_->setReachesPanelBottom(false);
        }
        column_->addWidget(PickerWidgets::separator(content()));
        const PickerWidgets::Footer footer = PickerWidgets::footer(hint, content());
        column_->addWidget(footer.bar);
        return footer;
    }
    /// After `model_` took new lines: lays the panel out at once (see `PickerWidgets::settle`),
    /// shows the status line when there is one, and highlights a line.
    void settle(double rowHeight, const std::optional<std::string>& status, std::optional<int> highlight) {
        PickerWidgets::settle(*panel_, *list_, rowHeight, listInset_);
        PickerWidgets::showStatus(*status_, status);
        setHighlight(highlight);
    }

    /// The empty space above the first line and below the last; 10 until the list measured it, then
    /// the same for every panel of a kind.
    static inline double listInset_ = 10;
    Model* model_ = nullptr;

private:
    std::shared_ptr<KeyPanel> panel_;
    QVBoxLayout* column_;
    FieldLineEdit* field_ = nullptr;
    PickerListView* list_ = nullptr;
    QLabel* status_ = nullptr;
    PickerView::Hooks hooks_;
};

} // namespace kestrova::ui
