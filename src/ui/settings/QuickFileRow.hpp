#pragma once

#include "app/settings/QuickFilesPaneState.hpp"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kestrova::ui {

class FlagPicker;
class FormLabel;
class KeyChip;
class RecordingLineView;

/// One filing shortcut of the Quick Filing pane: its key, its mailbox, remove, and its Action,
/// Flag and Mark as read, then the recording line and the warnings. A change of a choice goes to
/// `update` at once with the changed shortcut.
class QuickFileRow final : public QWidget {
public:
    struct Actions {
        std::function<void()> record;
        std::function<void()> remove;
        std::function<void(const QuickFile&)> update;
        std::function<void()> chooseAgain;
    };

    explicit QuickFileRow(Actions actions, QWidget* parent = nullptr);

    void setState(const QuickFileRowState& state, const std::vector<FlagChoice>& flags);

    KeyChip& chip() { return *chip_; }
    FormLabel& path() { return *path_; }
    QPushButton& remove() { return *remove_; }
    QComboBox& action() { return *action_; }
    FlagPicker& flag() { return *flag_; }
    QCheckBox& marksRead() { return *marksRead_; }
    RecordingLineView& recordingLine() { return *recording_; }
    FormLabel& keyTaken() { return *keyTaken_; }
    FormLabel& missing() { return *missing_; }
    QPushButton& chooseAgain() { return *chooseAgain_; }

private:
    void change(const std::function<void(QuickFile&)>& edit);

    Actions actions_;
    QuickFile shown_;
    KeyChip* chip_;
    FormLabel* path_;
    QPushButton* remove_;
    QComboBox* action_;
    FlagPicker* flag_;
    QCheckBox* marksRead_;
    RecordingLineView* recording_;
    FormLabel* keyTaken_;
    QWidget* missingLine_;
    FormLabel* missing_;
    QPushButton* chooseAgain_;
};

/// The filing shortcut being added, while its key is recorded: the recording chip, the chosen
/// mailbox and the button that drops it.
class NewQuickFileRow final : public QWidget {
public:
    NewQuickFileRow(std::function<void()> record, std::function<void()> cancel, QWidget* parent = nullptr);

    void setState(const NewQuickFileRowState& state);

    KeyChip& chip() { return *chip_; }
    FormLabel& path() { return *path_; }
    QPushButton& cancel() { return *cancel_; }
    RecordingLineView& recordingLine() { return *recording_; }

private:
    KeyChip* chip_;
    FormLabel* path_;
    QPushButton* cancel_;
    RecordingLineView* recording_;
};

} // namespace kestrova::ui
