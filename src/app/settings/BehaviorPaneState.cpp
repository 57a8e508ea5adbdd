/*
 * Works out what the Behavior pane shows from the settings, the system state and the macOS
 * version, and gives each section its heading. The notes that name keys are built from one keymap,
 * so they agree with each other. The fixed sections come first, and the hint then decides whether
 * Snooze follows.
 */
#include "app/settings/BehaviorPaneState.hpp"

#include "app/settings/SettingsModel.hpp"
#include "app/settings/SystemStateModel.hpp"
#include "core/links/UnsubscribeBlockPlan.hpp"
#include "core/panes/BehaviorNotes.hpp"
#include "core/panes/RemindMeHint.hpp"
#include "core/panes/ReplyLaterNote.hpp"

namespace kestrova {

BehaviorPaneState BehaviorPaneState::of(const SettingsModel& model, const SystemStateModel& system,
                                        int macOSMajorVersion) {
    const EffectiveKeymap& keymap = model.keymap();
    BehaviorPaneState state{
        .sections = {Section::afterCommand, Section::replying, Section::replyLater, Section::unsubscribeBlock,
                     Section::prefixKeys, Section::goToArchive},
        .afterArchiveNote = BehaviorNotes::afterArchive(keymap),
        .replyKeyNote = BehaviorNotes::replyKey(keymap),
        .replyLaterNote = ReplyLater::note(keymap),
        .flagChoices = FlagChoice::list(system.flagNames(), false),
        .unsubscribeNote = UnsubscribeBlock::settingsNote(keymap),
        .filteringNote = std::string(UnsubscribeBlock::filteringNote),
        .snoozeHint = RemindMeHint::text(macOSMajorVersion),
    };
    // The hint decides, not a second version check, so section and text can't disagree: six
    // sections without a hint, seven with one.
    if (state.snoozeHint) {
        state.sections.push_back(Section::snooze);
    }
    return state;
}

std::string_view title(BehaviorPaneState::Section section) {
    using S = BehaviorPaneState::Section;
    switch (section) {
    case S::afterCommand:
        return "After a Command";
    case S::replying:
        return "Replying";
    case S::replyLater:
        return "Reply Later";
    case S::unsubscribeBlock:
        return UnsubscribeBlock::title;
    case S::prefixKeys:
        return "Prefix Keys";
    case S::goToArchive:
        return "Go to Archive";
    case S::snooze:
        return "Snooze";
    }
    // Reached only by a value outside the enumerators; having no default case lets compilers warn
    // about a section without a title.
    return {};
}

} // namespace kestrova
