#include "app/settings/KestrovaPaneState.hpp"

#include "core/keymap/KeymapEdit.hpp"

namespace kestrova {

namespace {

constexpr std::string_view conflictHead = "This Mac and iCloud have different settings: ";
constexpr std::string_view conflictTail = ". Which do you want to keep?";

std::string conflictText(const SyncStatus::Choosing& choosing) {
    std::string text(conflictHead);
    for (std::size_t index = 0; index < choosing.settings.size(); ++index) {
        text += (index == 0 ? "" : ", ") + choosing.settings[index].title();
    }
    return text + std::string(conflictTail);
}

KestrovaPaneState::Sync syncContent(SettingsModel& model, double now, const icu::Calendar& calendar,
                                    const icu::Locale& locale) {
    const SyncStatus& status = model.syncStatus();
    KestrovaPaneState::Sync sync{model.sync().isOn(), std::nullopt, std::nullopt};
    if (const auto* choosing = std::get_if<SyncStatus::Choosing>(&status.value)) {
        sync.conflict = conflictText(*choosing);
    } else if (std::optional<std::string> line = status.line(now, calendar, locale)) {
        const bool problem = status.isProblem();
        sync.line = {problem ? "exclamationmark.icloud" : "checkmark.icloud", problem, std::move(*line)};
    }
    return sync;
}

KestrovaPaneState::Login loginContent(const SettingsModel& model) {
    const bool waiting = model.loginItemStatus() == LoginItem::Status::requiresApproval;
    KestrovaPaneState::Login login{model.startsAtLogin(), std::nullopt, model.loginItemMessage(), false};
    if (waiting) {
        login.approvalLine = std::string(KestrovaPaneTexts::approvalLine);
    }
    login.showsOpenButton = waiting || login.message.has_value();
    return login;
}

} // namespace

KestrovaPaneState KestrovaPaneState::make(SettingsModel& model, double now, const icu::Calendar& calendar,
                                          const icu::Locale& locale) {
    KestrovaPaneState content{.card = model.card()};
    content.isEnabled = model.settings().isEnabled;
    if (!content.isEnabled) {
        content.statusFooter = std::string(KestrovaCard::pausedNote);
    }
    content.keymapSummary = KeymapEdit::summary(model.keymap());
    if (model.accessibilityTrusted()) {
        content.accessibility = content.card.accessibility;
    }
    if (model.sync().isAvailable()) {
        content.sync = syncContent(model, now, calendar, locale);
    }
    content.login = loginContent(model);
    content.showsMenuBarIcon = model.settings().showsMenuBarIcon;
    content.menuBarNote = KestrovaCard::menuBarIconNote(model.keymap());
    if (!content.card.unavailableCommands.empty()) {
        content.commandsFooter = std::string(KestrovaPaneTexts::commandsFooter);
    }
    return content;
}

void KestrovaPaneState::setSyncOn(SettingsModel& model, bool on) {
    model.sync().setOn(on);
    model.setSyncStatus(model.sync().status());
    model.refreshSnippets();
}

} // namespace kestrova
