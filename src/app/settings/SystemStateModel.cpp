/*
 * Holds observable copies of system state for the Settings window. Self-check and sync status are
 * pushed in through setters, while trust, flag names and the focus line are read from the ports on
 * request. Each path ends in `publishChange` with the property it concerns, and only the focus
 * line has a timer.
 */
#include "app/settings/SystemStateModel.hpp"

#include "app/settings/ModelPublishing.hpp"
#include "app/settings/SettingsModel.hpp"

namespace kestrova {

std::shared_ptr<SystemStateModel> SystemStateModel::make(Members members, const SyncStatus& syncStatus) {
    return std::make_shared<SystemStateModel>(Passkey{}, std::move(members), syncStatus);
}

// `members_` is declared before the values, so it is already filled when the self-check and trust
// are read through it; declared after them, it would be used before it exists.
SystemStateModel::SystemStateModel(Passkey, Members members, const SyncStatus& syncStatus)
    : members_(std::move(members)), selfCheck_(members_.engine->selfCheckReport()),
      accessibilityTrusted_(members_.permission->isTrusted()), syncStatus_(syncStatus) {}

void SystemStateModel::setSelfCheck(const std::optional<SelfCheckReport>& report) {
    publishChange(observer_, selfCheck_, report, Property::selfCheck);
}

void SystemStateModel::setSyncStatus(const SyncStatus& status) {
    publishChange(observer_, syncStatus_, status, Property::syncStatus);
}

// Nothing here polls the trust, so the stored value stays as it was until this is called.
void SystemStateModel::refreshTrust() {
    publishChange(observer_, accessibilityTrusted_, members_.permission->isTrusted(),
                  Property::accessibilityTrusted);
}

void SystemStateModel::readFlagNames() {
    members_.engine->readFlagNames(whileAlive<SettingsMailReads::FlagNames>(
        weak_from_this(),
        std::function([](SystemStateModel& model, const SettingsMailReads::FlagNames& names) {
            if (names && !names->empty()) {
                publishChange(model.observer_, model.flagNames_, *names, Property::flagNames);
            }
        })));
}

void SystemStateModel::startContextLine() {
    // Read once right away, so the line need not wait for a tick.
    publishChange(observer_, contextLine_, members_.engine->currentContextLabel(), Property::contextLine);
    contextTimer_ =
        members_.mainQueue->scheduleRepeating(contextLineInterval, Duration(), [self = weak_from_this()] {
            // The model owns the timer, so a tick holding it strongly could keep the model alive
            // through its own member.
            if (const std::shared_ptr<SystemStateModel> model = self.lock()) {
                publishChange(model->observer_, model->contextLine_,
                              model->members_.engine->currentContextLabel(), Property::contextLine);
            }
        });
}

void SystemStateModel::stopContextLine() {
    contextTimer_.invalidate();
}

// Built from the values at the time of the call; after a change the card has to be made again.
KestrovaCard card(const SettingsModel& settings, const SystemStateModel& system) {
    return KestrovaCard(settings.settings().isEnabled, system.accessibilityTrusted(), system.selfCheck(),
                        settings.keymap());
}

} // namespace kestrova
