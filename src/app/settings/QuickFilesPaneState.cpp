/*
 * Turns the pane model's state into one plain value that can be drawn and compared. `of` takes the
 * stored shortcuts from the settings model, builds a row for each in stored order, and adds what
 * the pane model holds beyond them: the running recording, the mailbox read, the message and the
 * chooser. A recording's prompt goes to the row of the stored shortcut it targets, or to the new
 * row when the shortcut is not stored yet. Nothing is kept between calls, and the model is only
 * read.
 */
#include "app/settings/QuickFilesPaneState.hpp"

#include "app/settings/ArchiveMailboxState.hpp"
#include "app/settings/QuickFilesPaneModel.hpp"
#include "app/settings/SettingsModel.hpp"
#include "app/settings/SystemStateModel.hpp"
#include "core/filing/QuickFileRules.hpp"

namespace kestrova {

namespace {

QuickFileRowState row(const QuickFilesPaneModel& model, const QuickFile& quickFile) {
    const std::optional<QuickFileRecording>& recording = model.quickFileRecording();
    // Matched by id, so the recording stays with its row when the shortcut's mailbox or key is
    // edited.
    const bool recordsThis =
        recording && recording->target == QuickFileRecording::Target::existing(quickFile.id);
    // One test drives both the chip's warning and the note under the row, so the two cannot
    // disagree.
    const bool warns = !model.settings().keymap().hasKey(quickFile);
    QuickFileRowState state{.quickFile = quickFile,
                            .chip = {.text = quickFile.key.label(),
                                     .warns = warns,
                                     .recording = recordsThis,
                                     .help = std::string(KeyChipState::clickHelp),
                                     .clickable = true},
                            .path = quickFile.mailboxPath(),
                            .removeName = "Remove " + quickFile.title(),
                            .chooseAgainEnabled = !model.readingFilingMailboxes()};
    if (recordsThis) {
        state.recording = RecordingLine::of(*recording);
    }
    if (warns) {
        state.keyTakenNote = std::string(QuickFileRules::keyTakenNote);
    }
    // Independent of the key warning: a row can carry both notes, and a recording line as well.
    if (model.isMissing(quickFile)) {
        state.missingNote = QuickFileRules::missingNote(quickFile);
    }
    return state;
}

std::optional<NewQuickFileRowState> newShortcutRow(const QuickFilesPaneModel& model) {
    const std::optional<QuickFileRecording>& recording = model.quickFileRecording();
    // Null both when nothing is recorded and when the recording is for a stored shortcut, which
    // `row` shows instead. The pointer reaches into the model's own recording.
    const auto* target =
        recording ? std::get_if<QuickFileRecording::Target::NewShortcut>(&recording->target.value) : nullptr;
    if (!target) {
        return std::nullopt;
    }
    return NewQuickFileRowState{
        .entry = target->mailbox,
        .chip = {.recording = true, .help = "Press a key", .clickable = true},
        .path = pathText(target->mailbox.displayPath),
        .cancelName = "Don’t add " + target->mailbox.name(),
        .recording = RecordingLine::of(*recording),
    };
}

std::optional<QuickFilesPaneState::Chooser> chooserOf(const QuickFilesPaneModel& model) {
    const std::optional<QuickFileChoice>& choice = model.quickFileChoice();
    // Both are needed: a plain refresh fills the list with no chooser open, and the list is
    // dereferenced below. An empty list still gives a chooser, with no entries.
    if (!choice || !model.filingMailboxes()) {
        return std::nullopt;
    }
    return QuickFilesPaneState::Chooser{choice->as<QuickFileChoice::Add>() ? "Choose a mailbox"
                                                                           : "Choose the mailbox again",
                                        *model.filingMailboxes()};
}

} // namespace

QuickFilesPaneState QuickFilesPaneState::of(const QuickFilesPaneModel& model) {
    const std::vector<QuickFile>& quickFiles = model.settings().settings().quickFiles;
    // A recording hides the empty text too: with no shortcuts stored and a new one being recorded,
    // `showsEmpty` is false and `newRow` is set.
    QuickFilesPaneState state{.showsEmpty = quickFiles.empty() && !model.quickFileRecording(),
                              .newRow = newShortcutRow(model),
                              .spinner = model.readingFilingMailboxes(),
                              .addEnabled = !model.readingFilingMailboxes(),
                              .message = model.quickFileMessage(),
                              .chooser = chooserOf(model),
                              .flagChoices = FlagChoice::list(model.system().flagNames(), true)};
    for (const QuickFile& quickFile : quickFiles) {
        state.rows.push_back(row(model, quickFile));
    }
    return state;
}

} // namespace kestrova
