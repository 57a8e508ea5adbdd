/*
 * Gathers the first pane's content from the shared models and carries out its iCloud actions. The
 * status card is worked out first, because later rows take their accessibility text and the
 * commands footer from it. Optional fields decide which rows appear: one left empty means its row
 * or section is not shown as such. The two actions go through the sync service and hand the
 * outcome to the write reporter.
 */
#include "app/settings/KestrovaPaneState.hpp"

#include "core/keymap/KeymapEdit.hpp"

namespace kestrova {

namespace {

constexpr std::string_view conflictHead = "This Mac and iCloud have different settings: ";
constexpr std::string_view conflictTail = ". Which do you want to keep?";

std::string conflictText(const SyncStatus::Choosing& choosing) {
    std::string text(conflictHead);
    for (std::size_t index = 0; index < choosing.settings.size(); ++index) {
        // The separator goes before each title but the first, so titles A and B read "A, B".
        text += (index == 0 ? "" : ", ") + choosing.settings[index].title();
    }
    return text + std::string(conflictTail);
}

KestrovaPaneState::Sync syncContent(const SettingsPaneModels& models, double now,
                                    const icu::Calendar& calendar, const icu::Locale& locale) {
    const SyncStatus& status = models.system->syncStatus();
    KestrovaPaneState::Sync sync{models.sync->isOn(), std::nullopt, std::nullopt};
    // A pending choice takes precedence, so the question and the status line never appear
    // together; both stay empty when the status has no line.
    if (const auto* choosing = std::get_if<SyncStatus::Choosing>(&status.value)) {
        sync.conflict = conflictText(*choosing);
    } else if (std::optional<std::string> line = status.line(now, calendar, locale)) {
        // One flag picks both the symbol and the colour, which keeps them in step.
        const bool problem = status.isProblem();
        sync.line = {problem ? "exclamationmark.icloud" : "checkmark.icloud", problem, std::move(*line)};
    }
    return sync;
}

KestrovaPaneState::Login loginContent(const LoginItemModel& model) {
    const bool waiting = model.loginItemStatus() == LoginItem::Status::requiresApproval;
    KestrovaPaneState::Login login{model.startsAtLogin(), std::nullopt, model.loginItemMessage(), false};
    if (waiting) {
        login.approvalLine = std::string(KestrovaPaneTexts::approvalLine);
    }
    // The button also appears after a failed change, even when no approval is awaited.
    login.showsOpenButton = waiting || login.message.has_value();
    return login;
}

} // namespace

KestrovaPaneState KestrovaPaneState::make(const SettingsPaneModels& models, double now,
                                          const icu::Calendar& calendar, const icu::Locale& locale) {
    const SettingsModel& settings = *models.settings;
    KestrovaPaneState content{.card = kestrova::card(settings, *models.system)};
    content.isEnabled = settings.settings().isEnabled;
    if (!content.isEnabled) {
        content.statusFooter = std::string(KestrovaCard::pausedNote);
    }
    content.keymapSummary = KeymapEdit::summary(settings.keymap());
    // Left empty without the permission, whatever the card says, because that is what brings up
    // the button.
    if (models.system->accessibilityTrusted()) {
        content.accessibility = content.card.accessibility;
    }
    // Availability is separate from the switch: sync that is available but off still gets its
    // section.
    if (models.sync->isAvailable()) {
        content.sync = syncContent(models, now, calendar, locale);
    }
    content.login = loginContent(*models.loginItem);
    content.showsMenuBarIcon = settings.settings().showsMenuBarIcon;
    content.menuBarNote = KestrovaCard::menuBarIconNote(settings.keymap());
    if (!content.card.unavailableCommands.empty()) {
        content.commandsFooter = std::string(KestrovaPaneTexts::commandsFooter);
    }
    return content;
}

void KestrovaPaneState::setSyncOn(const SettingsPaneModels& models, bool on) {
    // The switch is set before the status is read, so the system state receives the status that
    // results; the snippets are refreshed last.
    models.writes->written(models.sync->setOn(on));
    models.system->setSyncStatus(models.sync->status());
    models.snippets->refresh();
}

void KestrovaPaneState::choose(const SettingsPaneModels& models, SettingsSync::Choice choice) {
    // Only the result of saving is passed on here; unlike the switch above, this copies no status
    // and refreshes no snippets.
    models.writes->written(models.sync->choose(choice));
}

} // namespace kestrova
