/*
 * Plays out the end of a Send press on the mail model: the window stays under a sheet or behind a
 * modal dialog, or closes and hands over the front.
 */
#include "sim/mail/MailSend.hpp"

namespace kestrova::sim {

bool MailSend::end(MailModel& model, MailWindowId window) const {
    switch (ending) {
    case Ending::sheet:
        model.setOverlay(window, MailOverlay::sheet);
        return false;
    case Ending::dialog:
        model.openWindow({.content = MailDialog{"Mail"}, .focus = MailWindowFocus::message});
        return false;
    case Ending::closes:
        break;
    }
    model.closeWindow(window);
    // After the close, so that the move to the front has the last word on window order.
    if (frontAfterClose) {
        model.bringToFront(*frontAfterClose);
    }
    if (archiveHeldFor) {
        model.change([](MailState& state) { state.archiveHeld = true; });
    }
    return archiveHeldFor.has_value();
}

void MailSend::releaseArchive(MailModel& model) {
    model.change([](MailState& state) { state.archiveHeld = false; });
}

} // namespace kestrova::sim
