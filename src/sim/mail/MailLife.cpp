/*
 * Keeps two records of the simulated Mail in step: the model's state and the workspace's list of
 * running applications. Quitting and launching change the model first, so that whoever hears the
 * workspace's notice finds the new state already there. Activating goes the other way round: the
 * model is marked frontmost only if the workspace agreed.
 */
#include "sim/mail/MailLife.hpp"

#include "core/mail/MessageIdScript.hpp"

namespace kestrova::sim {

MailLife::MailLife(SimulatedMail& mail, FakeWorkspace& workspace) : mail_(mail), workspace_(workspace) {
    if (mail_.model().state().running) {
        workspace_.launch(application());
        if (mail_.model().state().frontmost) {
            workspace_.activate(mail_.pid());
        }
    }
}

void MailLife::quit() {
    if (!mail_.model().state().running) {
        return;
    }
    // A launch leaves openMenu as it is, so the menu has to close here.
    mail_.model().change([](MailState& state) {
        state.running = false;
        state.openMenu.reset();
    });
    workspace_.terminate(mail_.pid());
}

void MailLife::launch(std::int32_t pid) {
    if (mail_.model().state().running) {
        return;
    }
    mail_.model().change([pid](MailState& state) {
        state.pid = pid;
        state.running = true;
        state.frontmost = true;
    });
    workspace_.launch(application());
    workspace_.activate(pid);
}

void MailLife::activate() {
    if (mail_.model().state().running && workspace_.activate(mail_.pid())) {
        mail_.model().setFrontmost(true);
    }
}

void MailLife::bringToFront(const platform::RunningApplication& other) {
    // A pid the workspace already holds is activated without a second launch.
    if (!workspace_.runningApplication(other.pid)) {
        workspace_.launch(other);
    }
    workspace_.activate(other.pid);
    mail_.model().setFrontmost(false);
}

platform::RunningApplication MailLife::application() const {
    platform::RunningApplication mail;
    mail.pid = mail_.pid();
    mail.bundleIdentifier = MessageIdScript::mailBundleIdentifier;
    return mail;
}

} // namespace kestrova::sim
