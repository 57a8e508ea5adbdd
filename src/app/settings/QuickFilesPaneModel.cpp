#include "app/settings/QuickFilesPaneModel.hpp"

#include "app/settings/MailboxReadProblem.hpp"
#include "app/settings/ModelPublishing.hpp"
#include "app/settings/SettingsModel.hpp"
#include "app/settings/SystemStateModel.hpp"
#include "core/filing/QuickFileRules.hpp"
#include "core/keymap/QuickFileSuggestedKey.hpp"
#include "engine/identity/MacIdentity.hpp"

#include <algorithm>

namespace kestrova {

std::shared_ptr<QuickFilesPaneModel> QuickFilesPaneModel::make(Members members, Ports ports) {
    return std::make_shared<QuickFilesPaneModel>(Passkey{}, std::move(members), std::move(ports));
}

QuickFilesPaneModel::QuickFilesPaneModel(Passkey, Members members, Ports ports)
    : members_(std::move(members)), ports_(std::move(ports)) {}

void QuickFilesPaneModel::readFilingMailboxes(const std::optional<QuickFileChoice>& choice) {
    if (readingFilingMailboxes_) {
        return;
    }
    publishChange(observer_, readingFilingMailboxes_, true, Property::readingFilingMailboxes);
    publishChange(observer_, quickFileMessage_, std::optional<std::string>(), Property::quickFileMessage);
    members_.engine->readFilingMailboxes(whileAlive<SettingsMailReads::Mailboxes>(
        weak_from_this(),
        std::function([choice](QuickFilesPaneModel& model, const SettingsMailReads::Mailboxes& answer) {
            publishChange(model.observer_, model.readingFilingMailboxes_, false,
                          Property::readingFilingMailboxes);
            if (std::optional<std::string> problem =
                    mailboxReadProblem(answer, model.members_.system->accessibilityTrusted())) {
                if (choice) {
                    publishChange(model.observer_, model.quickFileMessage_, std::move(problem),
                                  Property::quickFileMessage);
                }
                return;
            }
            publishChange(model.observer_, model.filingMailboxes_, answer, Property::filingMailboxes);
            publishChange(model.observer_, model.reportedMissing_, std::set<std::string>(),
                          Property::reportedMissing);
            if (choice) {
                publishChange(model.observer_, model.quickFileChoice_, choice, Property::quickFileChoice);
            }
        })));
}

void QuickFilesPaneModel::noteMissingMailbox(const std::string& name) {
    std::set<std::string> missing = reportedMissing_;
    missing.insert(name);
    publishChange(observer_, reportedMissing_, std::move(missing), Property::reportedMissing);
}

std::optional<QuickFile> QuickFilesPaneModel::storedQuickFile(const std::string& id) const {
    const std::vector<QuickFile>& stored = settings().settings().quickFiles;
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [&id](const QuickFile& quickFile) { return quickFile.id == id; });
    return found == stored.end() ? std::nullopt : std::optional(*found);
}

SyncStamp QuickFilesPaneModel::stampNow(const SyncStamp* held) const {
    return MacIdentity::stamp(held, ports_.clock.wallDate(), ports_.defaults);
}

void QuickFilesPaneModel::startQuickFileRecording(QuickFileRecording::Target target) {
    std::string name;
    if (const auto* existing = std::get_if<QuickFileRecording::Target::Existing>(&target.value)) {
        const std::optional<QuickFile> stored = storedQuickFile(existing->id);
        if (!stored) {
            cancelRecording();
            return;
        }
        name = stored->mailboxName();
    } else {
        name = std::get<QuickFileRecording::Target::NewShortcut>(target.value).mailbox.name();
    }
    members_.recorder->start({[self = weak_from_this()](KeyPress press) {
                                  if (const std::shared_ptr<QuickFilesPaneModel> model = self.lock()) {
                                      model->heard(press);
                                  }
                              },
                              [self = weak_from_this()] {
                                  if (const std::shared_ptr<QuickFilesPaneModel> model = self.lock()) {
                                      publishChange(model->observer_, model->quickFileRecording_,
                                                    std::optional<QuickFileRecording>(),
                                                    Property::quickFileRecording);
                                  }
                              }});
    publishChange(observer_, quickFileRecording_,
                  std::optional(QuickFileRecording(std::move(target), std::move(name))),
                  Property::quickFileRecording);
}

void QuickFilesPaneModel::heard(KeyPress press) {
    if (!quickFileRecording_) {
        return;
    }
    press.capsLockHeld = false;
    const KeyInput input = members_.engine->keyboardLayout().recordingInput(press);
    QuickFileRecording recording = *quickFileRecording_;
    const auto* existing = std::get_if<QuickFileRecording::Target::Existing>(&recording.target.value);
    std::vector<QuickFile> others = settings().settings().quickFiles;
    if (existing) {
        std::erase_if(others,
                      [existing](const QuickFile& quickFile) { return quickFile.id == existing->id; });
    }
    const QuickFileRecording::Step step = recording.handle(input, others);
    if (step.as<QuickFileRecording::Step::Recording>()) {
        publishChange(observer_, quickFileRecording_, std::optional(std::move(recording)),
                      Property::quickFileRecording);
        return;
    }
    cancelRecording();
    const auto* finished = step.as<QuickFileRecording::Step::Finished>();
    if (!finished) {
        return;
    }
    if (!existing) {
        put(std::get<QuickFileRecording::Target::NewShortcut>(recording.target.value).mailbox,
            finished->payload);
    } else if (std::optional<QuickFile> stored = storedQuickFile(existing->id)) {
        stored->key = finished->payload;
        update(*stored);
    }
}

void QuickFilesPaneModel::closeQuickFileChooser() {
    publishChange(observer_, quickFileChoice_, std::optional<QuickFileChoice>(), Property::quickFileChoice);
}

void QuickFilesPaneModel::chooseQuickFileMailbox(const MailboxEntry& entry) {
    const std::optional<QuickFileChoice> choice = quickFileChoice_;
    if (!choice) {
        return;
    }
    closeQuickFileChooser();
    if (const auto* replace = choice->as<QuickFileChoice::Replace>()) {
        if (std::optional<QuickFile> stored = storedQuickFile(replace->id)) {
            stored->mailbox = entry.path;
            update(*stored);
        }
    } else {
        addQuickFile(entry);
    }
}

void QuickFilesPaneModel::addQuickFile(const MailboxEntry& entry) {
    if (const std::optional<KeyBinding> suggestion =
            QuickFileRules::suggestedKey(settings().settings().quickFiles, settings().keymap())) {
        put(entry, *suggestion);
    } else {
        startQuickFileRecording(QuickFileRecording::Target::newShortcut(entry));
    }
}

void QuickFilesPaneModel::put(const MailboxEntry& entry, const KeyBinding& key) {
    const SyncStamp stamp = stampNow(nullptr);
    members_.settings->putQuickFile({.id = MacIdentity::newID(),
                                     .mailbox = entry.path,
                                     .mode = QuickFileMode::move,
                                     .marksRead = false,
                                     .flag = std::nullopt,
                                     .key = key,
                                     .created = stamp.at,
                                     .stamp = stamp});
}

void QuickFilesPaneModel::update(const QuickFile& quickFile) {
    const std::optional<QuickFile> stored = storedQuickFile(quickFile.id);
    if (!stored) {
        return;
    }
    QuickFile edited = quickFile;
    edited.stamp = stored->stamp;
    if (edited == *stored) {
        return;
    }
    edited.stamp = stampNow(&stored->stamp);
    members_.settings->putQuickFile(edited);
}

void QuickFilesPaneModel::deleteQuickFile(const std::string& shortcut) {
    // A copy: the id may live in the record the store is about to replace.
    const std::string id = shortcut;
    if (quickFileRecording_ && quickFileRecording_->target == QuickFileRecording::Target::existing(id)) {
        cancelRecording();
    }
    if (quickFileChoice_ == QuickFileChoice::replace(id)) {
        closeQuickFileChooser();
    }
    // An unknown id changes nothing, and makes no stamp.
    if (const std::optional<QuickFile> stored = storedQuickFile(id)) {
        members_.settings->deleteQuickFile(id, stampNow(&stored->stamp));
    }
}

bool QuickFilesPaneModel::isMissing(const QuickFile& quickFile) const {
    if (reportedMissing_.contains(quickFile.mailboxName())) {
        return true;
    }
    if (!filingMailboxes_ || filingMailboxes_->empty()) {
        return false;
    }
    return !QuickFileRules::isListed(quickFile.mailbox, *filingMailboxes_);
}

} // namespace kestrova
