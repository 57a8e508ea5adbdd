/*
 * Shows one command with a varying number of key chips and note lines, and supplies the small
 * parts that shortcut rows share. setState() compares the wanted content with the widgets at hand,
 * reuses what it can, and creates or deletes the rest. Chips are matched by their key binding,
 * note lines by position alone. Clicks are passed on through the row's actions, which name the
 * command and, for an existing key, its binding.
 */
#include "ui/settings/CommandRow.hpp"

#include "ui/panels/SymbolIcons.hpp"
#include "ui/settings/AddKeyChip.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/KeyChip.hpp"
#include "ui/settings/LinkButton.hpp"
#include "ui/settings/NoticeLine.hpp"
#include "ui/settings/RecordingLineView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

namespace {

constexpr int changedDotSize = 6;

class ChangedDot final : public QWidget {
public:
    ChangedDot() {
        setFixedSize(changedDotSize, changedDotSize);
        setAccessibleName(qString(KeymapPaneState::changedDot));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The palette is read at each paint, so a repaint picks up a changed accent colour.
        painter.setBrush(qColor(NamedColor::accent, palette()));
        painter.drawEllipse(rect());
    }
};

/// Shows `texts` in the labels of `shown`, making or dropping lines at the end; a label's "line"
/// property names the widget that holds it.
void placeLabels(QVBoxLayout& column, std::vector<FormLabel*>& shown, const std::vector<std::string>& texts,
                 const std::function<FormLabel*(QVBoxLayout&)>& make) {
    // With three lines shown and one text wanted, the last two are deleted and the first gets the
    // new text. Lines are interchangeable, so only their number matters.
    while (shown.size() > texts.size()) {
        // Deletes the whole line, which may be a container around the label, and Qt takes a
        // deleted widget out of its layout. The label dies with it, so its pointer is popped
        // straight after.
        delete shown.back()->property("line").value<QWidget*>();
        shown.pop_back();
    }
    while (shown.size() < texts.size()) {
        shown.push_back(make(column));
    }
    for (std::size_t index = 0; index < texts.size(); ++index) {
        shown[index]->display(texts[index]);
    }
}

} // namespace

namespace KeymapRowParts {

QWidget* changedDot() {
    return new ChangedDot;
}

QPushButton* resetArrow(std::function<void()> reset) {
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setIcon(SymbolIcons::icon("arrow.uturn.backward", 13));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px; }"));
    QObject::connect(button, &QPushButton::clicked, button, std::move(reset));
    // Starts hidden, as it has neither tooltip nor accessible name until showReset() provides
    // them.
    button->hide();
    return button;
}

void showReset(QPushButton& button, const std::optional<ResetArrow>& reset) {
    if (reset) {
        button.setToolTip(qString(reset->help));
        button.setAccessibleName(qString(reset->accessibleName));
    }
    button.setVisible(reset.has_value());
}

} // namespace KeymapRowParts

CommandRow::CommandRow(Command command, Actions actions, QWidget* parent)
    : QWidget(parent), command_(command), actions_(std::move(actions)), line_(new QHBoxLayout),
      title_(new FormLabel), changed_(KeymapRowParts::changedDot()),
      addChip_(new AddKeyChip([this] { actions_.record(KeymapRecording::Target::newKey(command_)); })),
      reset_(KeymapRowParts::resetArrow([this] { actions_.reset(); })), notes_(new QVBoxLayout),
      taken_(new QVBoxLayout), recording_(new RecordingLineView),
      notice_(new NoticeLine([this] { actions_.undo(); })) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 7, 12, 7);
    column->setSpacing(6);
    line_->setSpacing(8);
    title_->setWordWrap(false);
    line_->addWidget(title_);
    line_->addWidget(changed_);
    changed_->hide();
    line_->addStretch(1);
    line_->addSpacing(12);
    line_->addWidget(addChip_);
    line_->addWidget(reset_);
    column->addLayout(line_);
    // Both layouts start empty but take their place now, so lines added later land between the
    // keys and the recording line.
    for (QVBoxLayout* lines : {notes_, taken_}) {
        lines->setSpacing(6);
        column->addLayout(lines);
    }
    column->addWidget(recording_);
    column->addWidget(notice_);
    recording_->hide();
    notice_->hide();
}

void CommandRow::setState(const CommandRowState& state) {
    title_->display(state.title);
    changed_->setVisible(state.changed);
    placeChips(state.chips);
    addChip_->setState(state.addChip);
    KeymapRowParts::showReset(*reset_, state.reset);
    placeLabels(*notes_, noteLines_, state.noteLines, [](QVBoxLayout& column) {
        auto* label = new FormLabel({}, NamedColor::secondary, FormLabel::Font::caption);
        // Here the label is the line itself. It is stored as a QWidget* because placeLabels()
        // reads the property back as that type.
        label->setProperty("line", QVariant::fromValue<QWidget*>(label));
        column.addWidget(label);
        return label;
    });
    placeTakenNotes(state.takenNotes);
    if (state.recording) {
        recording_->setLine(*state.recording);
    }
    recording_->setVisible(state.recording.has_value());
    notice_->setText(state.notice.value_or(""));
    notice_->setVisible(state.notice.has_value());
}

// Returns null for a binding without a chip, which placeChips() takes as the sign to create one.
KeyChip* CommandRow::chip(const KeyBinding& binding) const {
    const auto found =
        std::find_if(chips_.begin(), chips_.end(), [&](const auto& kept) { return kept.first == binding; });
    return found == chips_.end() ? nullptr : found->second;
}

std::vector<KeyChip*> CommandRow::chips() const {
    std::vector<KeyChip*> shown;
    for (const auto& kept : chips_) {
        shown.push_back(kept.second);
    }
    return shown;
}

// Keeps the widget of each binding that stays. Going from keys A, B to B, C reuses B's chip,
// creates one for C and deletes A's.
void CommandRow::placeChips(const std::vector<CommandRowState::Chip>& chips) {
    std::vector<std::pair<KeyBinding, KeyChip*>> placed;
    for (const CommandRowState::Chip& wanted : chips) {
        KeyChip* chip = this->chip(wanted.binding);
        if (!chip) {
            chip = new KeyChip;
            // The binding is copied into the lambda, since wanted refers to the caller's state and
            // may be gone by the time of a click.
            chip->setAction([this, binding = wanted.binding] {
                actions_.record(KeymapRecording::Target::key(binding, command_));
            });
            chip->offerChangeKey();
        }
        chip->setState(wanted.look);
        placed.emplace_back(wanted.binding, chip);
    }
    // chips_ still holds the previous set here, so it must not be replaced until the chips that
    // were not reused are deleted.
    for (const auto& old : chips_) {
        KeyChip* chip = old.second;
        if (std::none_of(placed.begin(), placed.end(),
                         [chip](const auto& kept) { return kept.second == chip; })) {
            delete chip;
        }
    }
    chips_ = std::move(placed);
    // The chips go between the space that pushes them right and the add chip, in key order.
    for (const auto& kept : chips_) {
        // All chips leave the layout before the position is taken, so a changed order is applied
        // too. For a chip just created there is nothing to remove.
        line_->removeWidget(kept.second);
    }
    // Title, dot, stretch and space hold places 0 to 3, so the add chip is at 4. Two chips then go
    // to 4 and 5, and the add chip moves to 6.
    int at = line_->indexOf(addChip_);
    for (const auto& kept : chips_) {
        line_->insertWidget(at++, kept.second);
    }
}

void CommandRow::placeTakenNotes(const std::vector<std::string>& notes) {
    placeLabels(*taken_, takenNotes_, notes, [this](QVBoxLayout& column) {
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* label = new FormLabel({}, NamedColor::secondary, FormLabel::Font::caption);
        auto* link = new LinkButton(KeymapPaneState::quickFilingLink);
        // The link borrows the caption font, so it matches the note beside it.
        link->setFont(label->font());
        connect(link, &QPushButton::clicked, this, [this] { actions_.showQuickFiling(); });
        layout->addWidget(label);
        layout->addWidget(link);
        layout->addStretch(1);
        // Names the container, so that dropping the note also deletes its link and layout.
        label->setProperty("line", QVariant::fromValue<QWidget*>(line));
        column.addWidget(line);
        return label;
    });
}

} // namespace kestrova::ui
