/*
 * Lays out one row with labels on the left, a chip and buttons on the right, and two lines below
 * that appear when needed. The constructor fixes the layout and wires the clicks to the caller's
 * actions; setState() then fills in everything that varies. It shows or hides each optional part
 * on every call, so nothing of an earlier state stays visible.
 */
#include "ui/settings/ChordRowView.hpp"

#include "ui/settings/CommandRow.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/KeyChip.hpp"
#include "ui/settings/NoticeLine.hpp"
#include "ui/settings/RecordingLineView.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::ui {

// The lambdas reach the callbacks through actions_ at the time of the click, so they need this
// object and not the moved-from argument.
ChordRowView::ChordRowView(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), title_(new FormLabel),
      changed_(KeymapRowParts::changedDot()),
      detail_(new FormLabel({}, NamedColor::secondary, FormLabel::Font::caption)), chip_(new KeyChip),
      reset_(KeymapRowParts::resetArrow([this] { actions_.reset(); })),
      change_(new QPushButton(qString(KeymapPaneState::changeChord))), recording_(new RecordingLineView),
      notice_(new NoticeLine([this] { actions_.undo(); })) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 7, 12, 7);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* titleGroup = new QHBoxLayout;
    titleGroup->setSpacing(6);
    // A shortcut's title is short and fixed; wrapped, it would break beside its own free room.
    title_->setWordWrap(false);
    titleGroup->addWidget(title_);
    titleGroup->addWidget(changed_);
    // Takes up the spare width, which keeps the dot right beside the title.
    titleGroup->addStretch(1);
    labels->addLayout(titleGroup);
    labels->addWidget(detail_);
    line->addLayout(labels, 1);
    line->addSpacing(12);
    line->addWidget(chip_);
    line->addWidget(reset_);
    line->addWidget(change_);
    column->addLayout(line);
    column->addWidget(recording_);
    column->addWidget(notice_);
    connect(change_, &QPushButton::clicked, this, [this] { actions_.record(); });
    // Hidden until a state asks for them. The reset arrow is not in this list because resetArrow()
    // hands it out hidden already.
    changed_->hide();
    recording_->hide();
    notice_->hide();
}

void ChordRowView::setState(const ChordRowState& state) {
    title_->display(state.title);
    changed_->setVisible(state.changed);
    detail_->display(state.detail);
    chip_->setState(state.chip);
    KeymapRowParts::showReset(*reset_, state.reset);
    change_->setVisible(state.changeable);
    // The optional is read only when set; otherwise the line keeps its old content but is hidden
    // below.
    if (state.recording) {
        recording_->setLine(*state.recording);
    }
    recording_->setVisible(state.recording.has_value());
    notice_->setText(state.notice.value_or(""));
    notice_->setVisible(state.notice.has_value());
}

} // namespace kestrova::ui
