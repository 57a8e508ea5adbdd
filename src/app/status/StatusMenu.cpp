/*
 * Turns a snapshot of facts into menu lines, and a chosen line back into a call on the settings,
 * the delegate's callbacks or the updater. The view drives both directions through the two
 * handlers set in `make`: just before an opening the facts are gathered, `items` lays them out and
 * the view replaces its lines. Trust, settings and update state are read anew at each opening,
 * while the self-check report is kept until another one replaces it.
 */
#include "app/status/StatusMenu.hpp"

#include "core/onboarding/OnboardingMenu.hpp"
#include "core/updates/UpdatePolicy.hpp"

namespace kestrova {

std::shared_ptr<StatusMenu> StatusMenu::make(Ports ports, Members members, Setup setup) {
    auto menu =
        std::make_shared<StatusMenu>(Passkey{}, std::move(ports), std::move(members), std::move(setup));
    // The menu owns the view through its ports, so handlers holding a shared pointer back to the
    // menu could keep both alive for ever.
    const std::weak_ptr<StatusMenu> weak = menu;
    menu->ports_.view->setHandlers(
        [weak] {
            if (const auto self = weak.lock()) {
                self->menuNeedsUpdate();
            }
        },
        [weak](StatusMenuAction action) {
            if (const auto self = weak.lock()) {
                self->choose(action);
            }
        });
    menu->ports_.view->setVisible(menu->members_.settings->current().showsMenuBarIcon);
    menu->ports_.view->setLooksEnabled(menu->members_.settings->current().isEnabled);
    return menu;
}

StatusMenu::StatusMenu(Passkey, Ports ports, Members members, Setup setup)
    : ports_(std::move(ports)), members_(std::move(members)), setup_(std::move(setup)) {}

// Works from `facts` alone, so equal facts give equal lines. A missing permission takes the place
// of the context line.
std::vector<StatusMenuItem> StatusMenu::items(const Facts& facts) {
    std::vector<StatusMenuItem> lines;
    if (const std::optional<std::string> needs = OnboardingMenu::accessibilityLine(facts.trusted)) {
        lines.push_back(StatusMenuItem::line(*needs));
    } else if (facts.context) {
        lines.push_back(StatusMenuItem::line("Context: " + *facts.context));
    }
    if (const std::optional<std::string> untested = TestedMacOS::statusLine(facts.majorVersion)) {
        lines.push_back(StatusMenuItem::line(*untested));
    }
    if (!facts.trusted) {
        lines.push_back(StatusMenuItem::choice("Grant Accessibility Access…", StatusMenuAction::grantAccess));
    }
    if (facts.selfCheck && !facts.selfCheck->disabled.empty()) {
        lines.push_back(StatusMenuItem::choice(facts.selfCheck->summary() + "…",
                                               StatusMenuAction::showUnavailableCommands));
    }
    // The separator needs something above it: with access granted and no context, notice or
    // disabled command, the menu starts directly with "Enabled".
    if (!lines.empty()) {
        lines.push_back(StatusMenuItem::separator());
    }
    StatusMenuItem enabled = StatusMenuItem::choice("Enabled", StatusMenuAction::toggleEnabled);
    enabled.checked = facts.isEnabled;
    lines.push_back(enabled);
    lines.push_back(StatusMenuItem::separator());
    StatusMenuItem settings = StatusMenuItem::choice("Settings…", StatusMenuAction::showSettings);
    settings.key = ",";
    lines.push_back(settings);
    // Presence and state are separate here: nothing leaves the line out, false shows it disabled
    // and true makes it selectable.
    if (facts.canCheckForUpdates) {
        lines.push_back(StatusMenuItem::choice("Check for Updates…", StatusMenuAction::checkForUpdates,
                                               *facts.canCheckForUpdates));
    }
    StatusMenuItem quit = StatusMenuItem::choice("Quit Kestrova", StatusMenuAction::quit);
    quit.key = "q";
    lines.push_back(quit);
    return lines;
}

void StatusMenu::menuNeedsUpdate() {
    Facts facts{.trusted = members_.permission->isTrusted(),
                .context = std::nullopt,
                .majorVersion = ports_.majorVersion,
                .selfCheck = selfCheck_,
                .isEnabled = members_.settings->current().isEnabled,
                .canCheckForUpdates = std::nullopt};
    // Both conditions must hold before the label is asked for, so an ordinary opening never calls
    // `contextLabel`.
    if (facts.trusted && ports_.view->isOptionHeld()) {
        facts.context = ports_.contextLabel();
    }
    if (members_.updates) {
        facts.canCheckForUpdates = members_.updates->canCheckForUpdates();
    }
    ports_.view->setItems(items(facts));
}

void StatusMenu::choose(StatusMenuAction action) {
    switch (action) {
    case StatusMenuAction::grantAccess:
        setup_.grantAccessibility();
        break;
    // The switch flips the value in the settings handed to the edit, not the mark drawn when the
    // menu opened.
    case StatusMenuAction::toggleEnabled:
        // Unchanged when it cannot be saved, so the mark shows what the next start will have.
        members_.writes->write(*members_.settings,
                               [](KestrovaSettings& settings) { settings.isEnabled = !settings.isEnabled; });
        break;
    case StatusMenuAction::showSettings:
        setup_.openSettings(std::nullopt);
        break;
    case StatusMenuAction::showUnavailableCommands:
        setup_.openSettings(SettingsPaneID::kestrova);
        break;
    case StatusMenuAction::checkForUpdates:
        // The line is offered only with an update controller, but `choose` is public and can be
        // called without one.
        if (members_.updates) {
            members_.updates->checkForUpdates();
        }
        break;
    case StatusMenuAction::quit:
        ports_.quit();
        break;
    }
}

} // namespace kestrova
