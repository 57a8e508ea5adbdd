#pragma once

#include "app/pickers/SnippetPickerView.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"
#include "ui/pickers/PickerListView.hpp"
#include "ui/pickers/SnippetLineDelegate.hpp"

#include <QLabel>
#include <QTextEdit>
#include <memory>
#include <optional>

namespace kestrova::ui {

/// The snippet picker's panel: the search field over the list of snippets at the left and a
/// preview of the highlighted one at the right, and a footer with the key hints. Snippet texts,
/// which may come from another machine, are only ever shown as plain text. It only draws and
/// reports; its controller decides.
class SnippetPickerPanel final : public SnippetPickerView {
public:
    static constexpr int listWidth = 290;

    SnippetPickerPanel();
    ~SnippetPickerPanel() override;
    SnippetPickerPanel(const SnippetPickerPanel&) = delete;
    SnippetPickerPanel& operator=(const SnippetPickerPanel&) = delete;

    std::shared_ptr<KeyPanelWindow> window() override { return panel_; }
    void setHooks(Hooks hooks) override { hooks_ = std::move(hooks); }
    void setChord(const KeyChord& chord) override;
    void show(const std::vector<SnippetLine>& lines, const std::optional<std::string>& status,
              std::optional<int> highlight) override;
    void setHighlight(std::optional<int> line) override;
    std::optional<int> selectedLine() const override;
    void preview(const SnippetPreview& preview) override;
    std::string fieldText() const override;
    void setFieldText(const std::string& text) override;

    KeyPanel& panel() const { return *panel_; }
    FieldLineEdit& field() const { return *field_; }
    PickerListView& list() const { return *list_; }
    const QLabel& status() const { return *status_; }
    const QLabel& previewName() const { return *previewName_; }
    const QLabel& previewNote() const { return *previewNote_; }
    const QTextEdit& previewText() const { return *previewText_; }
    const QLabel& footer() const { return *footer_; }
    const QLabel& footerRight() const { return *footerRight_; }

private:
    void build();
    QWidget* buildPreview(QWidget* parent);

    std::shared_ptr<KeyPanel> panel_;
    FieldLineEdit* field_ = nullptr;
    PickerListView* list_ = nullptr;
    SnippetLinesModel* model_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* previewName_ = nullptr;
    QLabel* previewNote_ = nullptr;
    QTextEdit* previewText_ = nullptr;
    /// What the preview shows, so that a keystroke that keeps it leaves it unpainted.
    std::optional<SnippetPreview> previewed_;
    QLabel* footer_ = nullptr;
    QLabel* footerRight_ = nullptr;
    Hooks hooks_;
};

} // namespace kestrova::ui
