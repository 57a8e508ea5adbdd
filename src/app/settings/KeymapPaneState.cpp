#include "app/settings/KeymapPaneState.hpp"

#include "app/settings/KeymapPaneModel.hpp"
#include "app/settings/SettingsModel.hpp"
#include "core/keymap/KeymapEdit.hpp"
#include "core/panes/KeymapPane.hpp"

namespace kestrova {

namespace {

std::optional<std::string> noticeAt(const KeymapPaneModel& model, const KeymapNotice::Place& place) {
    const std::optional<KeymapNotice>& notice = model.notice();
    return notice && notice->place == place ? std::optional(notice->text) : std::nullopt;
}

bool isRecording(const KeymapPaneModel& model, const KeymapRecording::Target& target) {
    return model.recording() && model.recording()->target == target;
}

CommandRowState commandRow(const KeymapPaneModel& model, const KeymapPane::Row& row) {
    CommandRowState state{.command = row.command, .title = row.title, .changed = row.isChanged};
    for (const KeymapPane::Chip& chip : row.chips) {
        state.chips.push_back(
            {chip.binding,
             {.text = chip.text,
              .warns = chip.note.has_value(),
              .recording = isRecording(model, KeymapRecording::Target::key(chip.binding, row.command)),
              .help = chip.note.value_or(std::string(KeyChipState::clickHelp)),
              .clickable = true}});
        if (chip.note) {
            state.noteLines.push_back(chip.text + ": " + *chip.note);
        }
    }
    state.addChip = {.empty = row.chips.empty(),
                     .recording = isRecording(model, KeymapRecording::Target::newKey(row.command))};
    if (row.isChanged) {
        state.reset = ResetArrow{"Reset to " + std::string(name(model.settings().keymap().base())),
                                 "Reset " + row.title};
    }
    state.takenNotes = row.takenNotes;
    if (model.recording() && model.recording()->target.command() == row.command) {
        state.recording = RecordingLine::of(*model.recording());
    }
    state.notice = noticeAt(model, row.command);
    return state;
}

ChordRowState chordRow(const KeymapPaneModel& model, const KeymapPane::ChordRow& row) {
    const bool recording = isRecording(model, KeymapRecording::Target::chord(row.action));
    ChordRowState state{
        .action = row.action,
        .title = row.title,
        .detail = row.detail,
        .changed = row.isChanged,
        .chip = {.text = recording ? "Press a shortcut…" : row.chord,
                 .recording = recording,
                 .help = row.isFixed ? std::string(KeymapPane::fixedChordHelp) : std::string()},
        .changeable = !row.isFixed};
    if (!row.isFixed && row.isChanged) {
        state.reset = ResetArrow{"Reset to " + row.defaultChord, "Reset " + row.title};
    }
    if (recording) {
        state.recording = RecordingLine::of(*model.recording());
    }
    state.notice = noticeAt(model, row.action);
    return state;
}

} // namespace

KeymapPaneState KeymapPaneState::of(const KeymapPaneModel& model) {
    const EffectiveKeymap& keymap = model.settings().keymap();
    const LayoutFallback layout = model.keyboardLayout();
    KeymapPaneState state{.base = keymap.base(),
                          .description = KeymapPane::description(keymap.base()),
                          .summaryLine = KeymapPane::summaryLine(keymap),
                          .resetAllTitle = KeymapEdit::resetAllTitle(keymap),
                          .resetAllEnabled = keymap.changeCount() > 0,
                          .resetAllMessage = KeymapPane::resetAllMessage(keymap),
                          .summaryNotice = noticeAt(model, KeymapNotice::Summary{}),
                          .sendKey = keymap.sendKey()};
    const LayoutFallback* scanned = layout.scan().layoutID.empty() ? nullptr : &layout;
    for (const KeymapPane::Section& section : KeymapPane::sections(keymap, scanned)) {
        Section& shown = state.sections.emplace_back(Section{section.title, {}});
        for (const KeymapPane::Row& row : section.rows) {
            shown.rows.push_back(commandRow(model, row));
        }
    }
    for (const KeymapPane::ChordRow& row : KeymapPane::chordRows(keymap, scanned)) {
        state.chordRows.push_back(chordRow(model, row));
    }
    return state;
}

void resetKeys(KeymapPaneModel& model, Command command) {
    model.cancelRecording();
    const EffectiveKeymap& keymap = model.settings().keymap();
    model.apply(KeymapEdit::setting(keymap, keymap.baseBindings(command), command), command);
}

} // namespace kestrova
