#pragma once

#include "app/settings/KeymapPaneState.hpp"

#include <QWidget>
#include <functional>

class QPushButton;

namespace kestrova::ui {

class FormLabel;
class KeyChip;
class NoticeLine;
class RecordingLineView;

/// One ⌘-shortcut of the Keymap pane: its title and what it does, its chord, and unless ⌘Return
/// performs it, the reset arrow and "Change…". The chip itself cannot be clicked.
class ChordRowView final : public QWidget {
public:
    struct Actions {
        std::function<void()> record;
        std::function<void()> reset;
        std::function<void()> undo;
    };

    explicit ChordRowView(Actions actions, QWidget* parent = nullptr);

    void setState(const ChordRowState& state);

    FormLabel& title() { return *title_; }
    FormLabel& detail() { return *detail_; }
    QWidget& changedDot() { return *changed_; }
    KeyChip& chip() { return *chip_; }
    QPushButton& resetArrow() { return *reset_; }
    QPushButton& change() { return *change_; }
    RecordingLineView& recordingLine() { return *recording_; }
    NoticeLine& noticeLine() { return *notice_; }

private:
    Actions actions_;
    FormLabel* title_;
    QWidget* changed_;
    FormLabel* detail_;
    KeyChip* chip_;
    QPushButton* reset_;
    QPushButton* change_;
    RecordingLineView* recording_;
    NoticeLine* notice_;
};

} // namespace kestrova::ui
