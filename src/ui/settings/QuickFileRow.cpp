/*
 * Builds the two kinds of filing shortcut row, which share the helpers for the key line and the
 * outer column. State flows in through setState, which writes every widget from a state value.
 * User input flows out through callbacks: a changed choice is applied to a copy of the shortcut
 * last shown, and the copy goes to the update action. The row does not store the change itself, so
 * what it holds follows the next setState.
 */
#include "ui/settings/QuickFileRow.hpp"

#include "ui/panels/SymbolIcons.hpp"
#include "ui/settings/FlagPicker.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/KeyChip.hpp"
#include "ui/settings/RecordingLineView.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

constexpr int flagPickerWidth = 190;
// The combo box is filled in this order, so an item's index leads back to its mode. setState also
// uses the mode's numeric value as the index, so the modes must count up from 0 in this order.
constexpr auto modes = allCases<QuickFileMode>();

/// The borderless "minus.circle" button.
QPushButton* minusButton(std::string_view help) {
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setIcon(SymbolIcons::icon("minus.circle", 14));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px; }"));
    button->setToolTip(qString(help));
    return button;
}

/// A mailbox path on one line, cut in the middle when it does not fit.
class PathLabel final : public FormLabel {
public:
    PathLabel() {
        setWordWrap(false);
        setMinimumWidth(40);
        // Ignored stops the text's own width from driving the layout: the label takes the space it
        // is given, and elide fits the path to that.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setPath(const std::string& path) {
        // The full path is kept because the label's text may be the shortened one; eliding again
        // from that could not bring back the lost part when the row widens.
        full_ = qString(path);
        setToolTip(full_);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        FormLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() {
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideMiddle, width());
        // Setting a label's text asks for a new layout, so an unchanged result is skipped while
        // resizing.
        if (shown != text()) {
            setText(shown);
        }
    }

    QString full_;
};

/// The first line of both rows: chip, path, flexible space, minus button.
QHBoxLayout* keyLine(KeyChip* chip, FormLabel* path, QPushButton* minus) {
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(chip);
    line->addWidget(path, 1);
    line->addSpacing(12);
    line->addWidget(minus);
    return line;
}

QVBoxLayout* rowColumn(QWidget* row) {
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(12, 2 + 7, 12, 2 + 7);
    column->setSpacing(8);
    return column;
}

} // namespace

QuickFileRow::QuickFileRow(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), chip_(new KeyChip), path_(new PathLabel),
      remove_(minusButton(QuickFileRowState::removeHelp)), action_(new QComboBox),
      flag_(new FlagPicker([this](std::optional<FlagColor> color) {
          // The picker reports an optional colour, so a choice without a flag clears the field
          // through the same path.
          change([color](QuickFile& quickFile) { quickFile.flag = color; });
      })),
      marksRead_(new QCheckBox(qString(QuickFileRowState::marksReadTitle))),
      recording_(new RecordingLineView),
      keyTaken_(new FormLabel({}, NamedColor::orange, FormLabel::Font::caption)), missingLine_(new QWidget),
      missing_(new FormLabel({}, NamedColor::orange, FormLabel::Font::caption)),
      chooseAgain_(new QPushButton(qString(QuickFileRowState::chooseAgain))) {
    QVBoxLayout* column = rowColumn(this);
    column->addLayout(keyLine(chip_, path_, remove_));
    auto* choices = new QHBoxLayout;
    choices->setSpacing(14);
    for (const QuickFileMode mode : modes) {
        action_->addItem(qString(title(mode)));
    }
    action_->setAccessibleName(qString(QuickFileRowState::actionTitle));
    flag_->setAccessibleName(qString(QuickFileRowState::flagTitle));
    flag_->setMaximumWidth(flagPickerWidth);
    choices->addWidget(action_);
    choices->addWidget(flag_);
    choices->addWidget(marksRead_);
    choices->addStretch(1);
    column->addLayout(choices);
    column->addWidget(recording_);
    column->addWidget(keyTaken_);
    auto* missingLayout = new QHBoxLayout(missingLine_);
    missingLayout->setContentsMargins(0, 0, 0, 0);
    missingLayout->setSpacing(8);
    missingLayout->addWidget(missing_);
    missingLayout->addWidget(chooseAgain_);
    missingLayout->addStretch(1);
    column->addWidget(missingLine_);

    // The actions are called without a check, here and in change, so the caller must set all four;
    // calling an empty std::function throws.
    chip_->setAction([this] { actions_.record(); });
    connect(remove_, &QPushButton::clicked, this, [this] { actions_.remove(); });
    connect(chooseAgain_, &QPushButton::clicked, this, [this] { actions_.chooseAgain(); });
    // activated comes only from a choice by the user, not from setCurrentIndex, so setState does
    // not send an update back. The check box uses clicked for the same reason.
    connect(action_, &QComboBox::activated, this, [this](int index) {
        change([index](QuickFile& quickFile) { quickFile.mode = modes[static_cast<std::size_t>(index)]; });
    });
    connect(marksRead_, &QCheckBox::clicked, this,
            [this](bool on) { change([on](QuickFile& quickFile) { quickFile.marksRead = on; }); });
}

void QuickFileRow::setState(const QuickFileRowState& state, const std::vector<FlagChoice>& flags) {
    // Stored first as the base for the next edit: change copies this whole shortcut, so fields the
    // row does not show are carried along.
    shown_ = state.quickFile;
    chip_->setState(state.chip);
    // path_ is declared as a FormLabel because PathLabel is known only in this file; the
    // constructor always makes a PathLabel, so the cast holds.
    static_cast<PathLabel*>(path_)->setPath(state.path);
    remove_->setAccessibleName(qString(state.removeName));
    action_->setCurrentIndex(static_cast<int>(state.quickFile.mode));
    flag_->setChoices(flags);
    flag_->setSelected(state.quickFile.flag);
    marksRead_->setChecked(state.quickFile.marksRead);
    // Without a recording the line keeps its old text and is only hidden.
    if (state.recording) {
        recording_->setLine(*state.recording);
    }
    recording_->setVisible(state.recording.has_value());
    keyTaken_->display(state.keyTakenNote.value_or(""));
    keyTaken_->setVisible(state.keyTakenNote.has_value());
    missing_->display(state.missingNote.value_or(""));
    // The whole line is hidden, which takes the "choose again" button away together with the note.
    missingLine_->setVisible(state.missingNote.has_value());
    chooseAgain_->setEnabled(state.chooseAgainEnabled);
}

// Starts from the shown shortcut, so an edit of one field sends the others unchanged: ticking
// "Mark as read" keeps the mode and the flag.
void QuickFileRow::change(const std::function<void(QuickFile&)>& edit) {
    QuickFile changed = shown_;
    edit(changed);
    actions_.update(changed);
}

NewQuickFileRow::NewQuickFileRow(std::function<void()> record, std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), chip_(new KeyChip), path_(new PathLabel),
      cancel_(minusButton(NewQuickFileRowState::cancelHelp)), recording_(new RecordingLineView) {
    QVBoxLayout* column = rowColumn(this);
    column->addLayout(keyLine(chip_, path_, cancel_));
    column->addWidget(recording_);
    chip_->setAction(std::move(record));
    connect(cancel_, &QPushButton::clicked, this, std::move(cancel));
}

void NewQuickFileRow::setState(const NewQuickFileRowState& state) {
    chip_->setState(state.chip);
    static_cast<PathLabel*>(path_)->setPath(state.path);
    cancel_->setAccessibleName(qString(state.cancelName));
    // Unlike in QuickFileRow, the recording line is not optional here, so it stays visible.
    recording_->setLine(state.recording);
}

} // namespace kestrova::ui
