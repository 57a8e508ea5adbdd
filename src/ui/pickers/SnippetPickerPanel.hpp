#pragma once

#include "app/pickers/SnippetPickerView.hpp"
#include "ui/pickers/PickerListPanel.hpp"
#include "ui/pickers/SnippetLineDelegate.hpp"

#include <QLabel>
#include <QTextEdit>
#include <optional>

namespace kestrova::ui {

/// The snippet picker's panel: the search field over the list of snippets at the left and a
/// preview of the highlighted one at the right, and a footer with the key hints. Snippet texts,
/// which may come from another machine, are only ever shown as plain text.
class SnippetPickerPanel final : public PickerListPanel<SnippetPickerView, SnippetLinesModel> {
public:
    static constexpr int listWidth = 290;

    SnippetPickerPanel();

    void setChord(const std::string& chord) override;
    void show(const std::vector<SnippetLine>& lines, const std::optional<std::string>& status,
              std::optional<int> highlight) override;
    std::optional<int> selectedLine() const override { return list().selectedRow(); }
    void preview(const SnippetPreview& preview) override;

    const QLabel& previewName() const { return *previewName_; }
    const QLabel& previewNote() const { return *previewNote_; }
    const QTextEdit& previewText() const { return *previewText_; }
    const QLabel& footer() const { return *footer_.hint; }
    const QLabel& footerRight() const { return *footer_.right; }

private:
    QWidget* buildPreview(QWidget* parent);

    QLabel* previewName_ = nullptr;
    QLabel* previewNote_ = nullptr;
    QTextEdit* previewText_ = nullptr;
    /// What the preview shows, so that a keystroke that keeps it leaves it unpainted.
    std::optional<SnippetPreview> previewed_;
    PickerWidgets::Footer footer_;
};

} // namespace kestrova::ui
