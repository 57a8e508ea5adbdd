#pragma once

#include "app/pickers/PalettePickerView.hpp"
#include "ui/pickers/PaletteLinesModel.hpp"
#include "ui/pickers/PickerListPanel.hpp"

#include <QLabel>
#include <memory>
#include <string_view>

namespace kestrova::ui {

/// The Command Palette's panel: the search field over the list of lines (or the status line when
/// there are none) and a footer with the key hints.
class PalettePickerPanel final : public PickerListPanel<PalettePickerView, PaletteLinesModel> {
public:
    static constexpr std::string_view placeholder = "Type a command or mailbox\u2026";
    static constexpr std::string_view accessibilityLabel = "Command Palette search";
    static constexpr std::string_view footerHint = "\u2191\u2193 navigate    \u21B5 run    esc close";
    static constexpr std::string_view chordHintTail = " in viewer windows only";

    PalettePickerPanel();

    void setChord(const std::string& chord) override;
    void show(std::shared_ptr<const PaletteRows> lines, const std::optional<std::string>& status,
              std::optional<int> highlight) override;
    std::optional<int> selectedLine() const override { return list().selectedRow(); }
    bool isEditing() const override;
    void setCaret(int offset) override;
    double listInset() const override { return listInset_; }

    const QLabel& footer() const { return *footer_.hint; }
    const QLabel& footerRight() const { return *footer_.right; }

private:
    PickerWidgets::Footer footer_;
};

} // namespace kestrova::ui
