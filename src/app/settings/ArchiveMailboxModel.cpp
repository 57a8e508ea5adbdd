/*
 * Runs the mailbox chooser: a read asks the engine for Mail's mailboxes, and its answer either
 * publishes a list or a message saying why there is none. Every state change goes through
 * `publishChange`, so the observer hears of it.
 */
#include "app/settings/ArchiveMailboxModel.hpp"

#include "app/settings/MailboxReadProblem.hpp"
#include "app/settings/ModelPublishing.hpp"
#include "app/settings/SettingsModel.hpp"
#include "app/settings/SystemStateModel.hpp"

namespace kestrova {

std::shared_ptr<ArchiveMailboxModel> ArchiveMailboxModel::make(Members members) {
    // Shared ownership is required, since `readMailboxes` hands out a weak reference to the model.
    return std::make_shared<ArchiveMailboxModel>(Passkey{}, std::move(members));
}

ArchiveMailboxModel::ArchiveMailboxModel(Passkey, Members members) : members_(std::move(members)) {}

void ArchiveMailboxModel::chooseArchiveMailbox(const std::optional<MailboxEntry>& entry) {
    // Stays empty when no entry is given, which stores that there is no archive mailbox.
    std::optional<std::vector<std::string>> path;
    if (entry) {
        path = entry->displayPath;
    }
    members_.settings->setArchiveMailbox(path);
    closeMailboxChooser();
}

void ArchiveMailboxModel::closeMailboxChooser() {
    publishChange(observer_, mailboxes_, SettingsMailReads::Mailboxes(), Property::mailboxes);
}

void ArchiveMailboxModel::readMailboxes() {
    if (readingMailboxes_) {
        return;
    }
    // Raised before the engine is asked, so even an answer arriving during the call would leave
    // the flag lowered.
    publishChange(observer_, readingMailboxes_, true, Property::readingMailboxes);
    publishChange(observer_, mailboxMessage_, std::optional<std::string>(), Property::mailboxMessage);
    members_.engine->readMailboxes(whileAlive<SettingsMailReads::Mailboxes>(
        weak_from_this(),
        std::function([](ArchiveMailboxModel& model, const SettingsMailReads::Mailboxes& answer) {
            publishChange(model.observer_, model.readingMailboxes_, false, Property::readingMailboxes);
            // Trust is looked up when the answer arrives, not when the read began. A problem
            // leaves `mailboxes_` as it was.
            if (std::optional<std::string> problem =
                    mailboxReadProblem(answer, model.members_.system->accessibilityTrusted())) {
                publishChange(model.observer_, model.mailboxMessage_, std::move(problem),
                              Property::mailboxMessage);
            } else {
                publishChange(model.observer_, model.mailboxes_, answer, Property::mailboxes);
            }
        })));
}

} // namespace kestrova
