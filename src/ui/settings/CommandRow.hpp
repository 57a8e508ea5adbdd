#pragma once

#include "app/settings/KeymapPaneState.hpp"
#include "core/panes/KeymapRecording.hpp"

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class AddKeyChip;
class FormLabel;
class KeyChip;
class NoticeLine;
class RecordingLineView;

/// What a Command row and a ⌘ row draw alike.
namespace KeymapRowParts {
/// The 6-point accent dot after a changed row's title.
QWidget* changedDot();
/// The borderless "arrow.uturn.backward" button, hidden until it has a reset to show.
QPushButton* resetArrow(std::function<void()> reset);
void showReset(QPushButton& button, const std::optional<ResetArrow>& reset);
} // namespace KeymapRowParts

/// One Command of the Keymap pane: its title, a chip per key, the add chip, the reset arrow, and
/// under them the key notes, the keys filing shortcuts took, the recording line and the notice.
/// Chips are kept by their binding, so a redraw never replaces the chip the user works with.
class CommandRow final : public QWidget {
public:
    struct Actions {
        std::function<void(KeymapRecording::Target)> record;
        std::function<void()> reset;
        std::function<void()> showQuickFiling;
        std::function<void()> undo;
    };

    CommandRow(Command command, Actions actions, QWidget* parent = nullptr);

    void setState(const CommandRowState& state);

    FormLabel& title() { return *title_; }
    /// The "Changed" dot.
    QWidget& changedDot() { return *changed_; }
    /// The chip of a key the row shows, or null.
    KeyChip* chip(const KeyBinding& binding) const;
    std::vector<KeyChip*> chips() const;
    AddKeyChip& addChip() { return *addChip_; }
    QPushButton& resetArrow() { return *reset_; }
    const std::vector<FormLabel*>& noteLines() const { return noteLines_; }
    const std::vector<FormLabel*>& takenNotes() const { return takenNotes_; }
    RecordingLineView& recordingLine() { return *recording_; }
    NoticeLine& noticeLine() { return *notice_; }

private:
    void placeChips(const std::vector<CommandRowState::Chip>& chips);
    void placeTakenNotes(const std::vector<std::string>& notes);

    Command command_;
    Actions actions_;
    QHBoxLayout* line_;
    FormLabel* title_;
    QWidget* changed_;
    std::vector<std::pair<KeyBinding, KeyChip*>> chips_;
    AddKeyChip* addChip_;
    QPushButton* reset_;
    QVBoxLayout* notes_;
    std::vector<FormLabel*> noteLines_;
    QVBoxLayout* taken_;
    std::vector<FormLabel*> takenNotes_;
    RecordingLineView* recording_;
    NoticeLine* notice_;
};

} // namespace kestrova::ui
