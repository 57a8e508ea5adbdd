#pragma once

#include "app/pickers/PalettePickerView.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"
#include "ui/pickers/PickerListView.hpp"

#include <QLabel>
#include <memory>

namespace kestrova::ui {

class PaletteLinesModel;

/// The Command Palette's panel: the search field over the list of lines (or the status line when
/// there are none) and a footer with the key hints. It only draws and reports; its controller
/// decides.
class PalettePanel final : public PalettePickerView {
public:
    static constexpr std::string_view placeholder = "Type a command or mailbox\u2026";
    static constexpr std::string_view accessibilityLabel = "Command Palette search";
    static constexpr std::string_view footerHint = "\u2191\u2193 navigate    \u21B5 run    esc close";
    static constexpr std::string_view chordHintTail = " in viewer windows only";

    PalettePanel();
    ~PalettePanel() override;
    PalettePanel(const PalettePanel&) = delete;
    PalettePanel& operator=(const PalettePanel&) = delete;

    std::shared_ptr<KeyPanelWindow> window() override { return panel_; }
    void setHooks(Hooks hooks) override { hooks_ = std::move(hooks); }
    void setChord(const KeyChord& chord) override;
    void show(std::shared_ptr<const PaletteRows> lines, const std::optional<std::string>& status,
              std::optional<int> highlight) override;
    void setHighlight(std::optional<int> line) override;
    std::optional<int> selectedLine() const override;
    std::string fieldText() const override;
    void setFieldText(const std::string& text) override;
    bool isEditing() const override;
    void setCaret(int offset) override;
    double listInset() const override { return listInset_; }

    KeyPanel& panel() const { return *panel_; }
    FieldLineEdit& field() const { return *field_; }
    PickerListView& list() const { return *list_; }
    const QLabel& status() const { return *status_; }
    const QLabel& footer() const { return *footer_; }
    const QLabel& footerRight() const { return *footerRight_; }

private:
    void build();

    /// Measured from the list at run time; the same for every palette.
    static inline double listInset_ = PaletteLines::defaultListInset;

    std::shared_ptr<KeyPanel> panel_;
    FieldLineEdit* field_ = nullptr;
    PickerListView* list_ = nullptr;
    PaletteLinesModel* model_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* footer_ = nullptr;
    QLabel* footerRight_ = nullptr;
    Hooks hooks_;
};

} // namespace kestrova::ui
