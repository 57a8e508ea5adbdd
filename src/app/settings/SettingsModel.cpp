#include "app/settings/SettingsModel.hpp"

namespace kestrova {

namespace {

constexpr std::string_view needsAccessibility = "Kestrova needs Accessibility to read Mail’s mailboxes.";
constexpr std::string_view mailNotRunning = "Open Mail, then choose again.";
constexpr std::string_view unreadable =
    "Couldn’t read Mail’s mailboxes. Show Mail’s sidebar, then try again.";
constexpr std::string_view loginItemLogLine = "Kestrova: could not change the login item: ";
constexpr std::string_view loginItemFailure =
    "Kestrova couldn’t change this. You can do it in System Settings ▸ General ▸ Login Items. (";

} // namespace

std::string_view title(SettingsModel::Pane pane) {
    using P = SettingsModel::Pane;
    switch (pane) {
    case P::kestrova:
        return "Kestrova";
    case P::keymap:
        return "Keymap";
    case P::quickFiles:
        return "Quick Filing";
    case P::behavior:
        return "Behavior";
    case P::snippets:
        return "Snippets";
    case P::updates:
        return "Updates";
    case P::diagnostics:
        return "Diagnostics";
    }
    return "";
}

std::string_view symbolName(SettingsModel::Pane pane) {
    using P = SettingsModel::Pane;
    switch (pane) {
    case P::kestrova:
    case P::keymap:
        return "keyboard";
    case P::quickFiles:
        return "tray.and.arrow.down";
    case P::behavior:
        return "arrow.turn.down.right";
    case P::snippets:
        return "text.quote";
    case P::updates:
        return "arrow.down.circle";
    case P::diagnostics:
        return "stethoscope";
    }
    return "";
}

SettingsModel::PaneColor color(SettingsModel::Pane pane) {
    using P = SettingsModel::Pane;
    using C = SettingsModel::PaneColor;
    switch (pane) {
    case P::kestrova:
    case P::keymap:
        return C::blue;
    case P::quickFiles:
        return C::purple;
    case P::behavior:
        return C::indigo;
    case P::snippets:
        return C::teal;
    case P::updates:
        return C::orange;
    case P::diagnostics:
        return C::gray;
    }
    return C::gray;
}

std::shared_ptr<SettingsModel> SettingsModel::make(Members members, Ports ports) {
    return std::make_shared<SettingsModel>(Passkey{}, std::move(members), std::move(ports));
}

SettingsModel::SettingsModel(Passkey, Members members, Ports ports)
    : members_(std::move(members)), ports_(std::move(ports)),
      snippets_(SnippetsPaneModel::make(*members_.snippets, *members_.sync, ports_.locale)),
      settings_(members_.store->current()), keymap_(settings_.effectiveKeymap()),
      selfCheck_(members_.engine->selfCheckReport()), accessibilityTrusted_(members_.permission->isTrusted()),
      syncStatus_(members_.sync->status()), loginItemStatus_(ports_.loginItem.status()) {}

template <typename Answer>
std::function<void(const Answer&)>
SettingsModel::weakly(std::function<void(SettingsModel&, const Answer&)> answer) {
    return [self = weak_from_this(), answer = std::move(answer)](const Answer& value) {
        if (const std::shared_ptr<SettingsModel> model = self.lock()) {
            answer(*model, value);
        }
    };
}

void SettingsModel::setPane(Pane pane) {
    if (pane == pane_) {
        return;
    }
    cancelRecording();
    publish(pane_, pane, Property::pane);
}

void SettingsModel::settingsChanged(const KestrovaSettings& settings) {
    if (settings == settings_) {
        return;
    }
    if (!settings_.sameKeys(settings)) {
        publish(keymap_, settings.effectiveKeymap(), Property::keymap);
    }
    publish(settings_, settings, Property::settings);
}

void SettingsModel::setSyncStatus(const SyncStatus& status) {
    publish(syncStatus_, status, Property::syncStatus);
}

void SettingsModel::setSelfCheck(const std::optional<SelfCheckReport>& report) {
    publish(selfCheck_, report, Property::selfCheck);
}

void SettingsModel::noteMissingMailbox(const std::string& name) {
    std::set<std::string> missing = reportedMissing_;
    missing.insert(name);
    publish(reportedMissing_, std::move(missing), Property::reportedMissing);
}

void SettingsModel::refreshSnippets() {
    snippets_->refresh();
}

void SettingsModel::write(const SettingsStore::Change& change) {
    // The store reports the change back through `settingsChanged` before it returns.
    members_.store->update(change);
}

void SettingsModel::setEnabled(bool on) {
    write([on](KestrovaSettings& settings) { settings.isEnabled = on; });
}

void SettingsModel::setShowsMenuBarIcon(bool on) {
    write([on](KestrovaSettings& settings) { settings.showsMenuBarIcon = on; });
}

void SettingsModel::setCommandLogEnabled(bool on) {
    write([on](KestrovaSettings& settings) { settings.commandLogEnabled = on; });
}

void SettingsModel::setBaseKeymap(BaseKeymap keymap) {
    cancelRecording();
    publish(notice_, std::optional<KeymapNotice>(), Property::notice);
    write([keymap](KestrovaSettings& settings) { settings.keymap = keymap; });
}

void SettingsModel::setSendKey(SendKey key) {
    cancelRecording();
    publish(notice_, std::optional<KeymapNotice>(), Property::notice);
    write([key](KestrovaSettings& settings) { settings.sendKey = key; });
}

void SettingsModel::setAfterArchive(AfterArchive after) {
    write([after](KestrovaSettings& settings) { settings.afterArchive = after; });
}

void SettingsModel::setInboxZeroMode(bool on) {
    write([on](KestrovaSettings& settings) { settings.inboxZeroMode = on; });
}

void SettingsModel::setReplyKey(ReplyKey key) {
    write([key](KestrovaSettings& settings) { settings.replyKey = key; });
}

void SettingsModel::setShowsPrefixHUD(bool on) {
    write([on](KestrovaSettings& settings) { settings.showsPrefixHUD = on; });
}

void SettingsModel::setReplyLaterFlag(FlagColor flag) {
    write([flag](KestrovaSettings& settings) { settings.replyLaterFlag = flag; });
}

void SettingsModel::setReplyLaterArchives(bool on) {
    write([on](KestrovaSettings& settings) { settings.replyLaterArchives = on; });
}

void SettingsModel::chooseArchiveMailbox(const std::optional<MailboxEntry>& entry) {
    std::optional<std::vector<std::string>> path;
    if (entry) {
        path = entry->displayPath;
    }
    write([&path](KestrovaSettings& settings) { settings.archiveMailbox = path; });
    publish(mailboxes_, SettingsMailReads::Mailboxes(), Property::mailboxes);
}

void SettingsModel::closeMailboxChooser() {
    publish(mailboxes_, SettingsMailReads::Mailboxes(), Property::mailboxes);
}

std::optional<std::string> SettingsModel::mailboxesProblem(const SettingsMailReads::Mailboxes& answer) const {
    if (!answer) {
        return std::string(accessibilityTrusted_ ? mailNotRunning : needsAccessibility);
    }
    if (answer->empty()) {
        return std::string(unreadable);
    }
    return std::nullopt;
}

void SettingsModel::readMailboxes() {
    if (readingMailboxes_) {
        return;
    }
    publish(readingMailboxes_, true, Property::readingMailboxes);
    publish(mailboxMessage_, std::optional<std::string>(), Property::mailboxMessage);
    members_.engine->readMailboxes(weakly<SettingsMailReads::Mailboxes>(
        [](SettingsModel& model, const SettingsMailReads::Mailboxes& answer) {
            model.publish(model.readingMailboxes_, false, Property::readingMailboxes);
            if (std::optional<std::string> problem = model.mailboxesProblem(answer)) {
                model.publish(model.mailboxMessage_, std::move(problem), Property::mailboxMessage);
            } else {
                model.publish(model.mailboxes_, answer, Property::mailboxes);
            }
        }));
}

void SettingsModel::readFilingMailboxes(const std::optional<QuickFileChoice>& choice) {
    if (readingFilingMailboxes_) {
        return;
    }
    publish(readingFilingMailboxes_, true, Property::readingFilingMailboxes);
    publish(quickFileMessage_, std::optional<std::string>(), Property::quickFileMessage);
    members_.engine->readFilingMailboxes(weakly<SettingsMailReads::Mailboxes>(
        [choice](SettingsModel& model, const SettingsMailReads::Mailboxes& answer) {
            model.publish(model.readingFilingMailboxes_, false, Property::readingFilingMailboxes);
            if (std::optional<std::string> problem = model.mailboxesProblem(answer)) {
                if (choice) {
                    model.publish(model.quickFileMessage_, std::move(problem), Property::quickFileMessage);
                }
                return;
            }
            model.publish(model.filingMailboxes_, answer, Property::filingMailboxes);
            model.publish(model.reportedMissing_, std::set<std::string>(), Property::reportedMissing);
            if (choice) {
                model.publish(model.quickFileChoice_, choice, Property::quickFileChoice);
            }
        }));
}

void SettingsModel::readFlagNames() {
    members_.engine->readFlagNames(weakly<SettingsMailReads::FlagNames>(
        [](SettingsModel& model, const SettingsMailReads::FlagNames& names) {
            if (names && !names->empty()) {
                model.publish(model.flagNames_, *names, Property::flagNames);
            }
        }));
}

void SettingsModel::refreshFromSystem() {
    publish(accessibilityTrusted_, members_.permission->isTrusted(), Property::accessibilityTrusted);
    publish(loginItemStatus_, ports_.loginItem.status(), Property::loginItemStatus);
}

bool SettingsModel::startsAtLogin() const {
    return loginItemStatus_ == LoginItem::Status::enabled ||
           loginItemStatus_ == LoginItem::Status::requiresApproval;
}

void SettingsModel::setStartsAtLogin(bool on) {
    publish(loginItemMessage_, std::optional<std::string>(), Property::loginItemMessage);
    LoginItem& item = ports_.loginItem;
    const std::optional<std::string> failure = on ? item.registerItem() : item.unregisterItem();
    if (failure) {
        ports_.systemLog.write(std::string(loginItemLogLine) + *failure);
        publish(loginItemMessage_, std::optional(std::string(loginItemFailure) + *failure + ")"),
                Property::loginItemMessage);
    } else if (on && item.status() == LoginItem::Status::requiresApproval) {
        item.openSettings();
    }
    publish(loginItemStatus_, item.status(), Property::loginItemStatus);
}

KestrovaCard SettingsModel::card() const {
    return KestrovaCard(settings_.isEnabled, accessibilityTrusted_, selfCheck_, keymap_);
}

void SettingsModel::startContextLine() {
    publish(contextLine_, members_.engine->currentContextLabel(), Property::contextLine);
    contextTimer_ = ports_.mainQueue->scheduleRepeating(
        Duration::seconds(contextLineInterval), Duration(), [self = weak_from_this()] {
            if (const std::shared_ptr<SettingsModel> model = self.lock()) {
                model->publish(model->contextLine_, model->members_.engine->currentContextLabel(),
                               Property::contextLine);
            }
        });
}

void SettingsModel::stopContextLine() {
    contextTimer_.invalidate();
}

void SettingsModel::windowClosed() {
    setPane(Pane::kestrova);
    cancelRecording();
    stopContextLine();
    publish(mailboxes_, SettingsMailReads::Mailboxes(), Property::mailboxes);
    publish(quickFileChoice_, std::optional<QuickFileChoice>(), Property::quickFileChoice);
    publish(notice_, std::optional<KeymapNotice>(), Property::notice);
}

} // namespace kestrova
