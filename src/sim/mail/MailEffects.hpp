#pragma once

// What pressing Mail's menu items does. Each press is checked against the item's enabled state as
// the menus show it at that moment, then its change is handed to Mail's own queue on the Dispatch
// port after the delay the times set, so a poll sees the change exactly when it falls due. A delay
// of nothing means Mail never gets round to it. One change is one Undo step. Mail handles the
// presses of changes and of Undo in their order: an Undo takes back the last step once every change
// pressed before it has shown, and a change pressed after it shows only once it is done.

#include "platform/ax/AXError.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/Dispatch.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/mail/MailMenus.hpp"
#include "sim/mail/MailModel.hpp"
#include "sim/mail/MailSend.hpp"
#include "sim/mail/SimulatedMail.hpp"

#include <memory>
#include <optional>

namespace kestrova::sim {

/// Seconds from a press (or from the step before, where said) until Mail shows its change.
struct MailEffectTimes {
    using Delay = std::optional<double>;
    /// Archive, Delete, Move to Junk, Move To: the rows leave.
    Delay rowsLeave = 0.1;
    /// After the rows left: the neighbour is selected; 0 selects it as the rows leave, as Mail
    /// does.
    Delay neighbourSelected = 0;
    MailNeighbour neighbour = MailNeighbour::below;
    /// Mark, flag, mute and Copy To.
    Delay marks = 0.2;
    /// Reply, Reply All, Forward, New Message: the compose window takes focus.
    Delay composeOpens = 0.2;
    /// After it opened: a reply's title shows its subject.
    Delay composeTitled = 0.3;
    /// What Send ends in, and when.
    MailSend send{};
    /// Undo: the change is taken back; the item stays disabled meanwhile.
    Delay undoApplied = 0.1;
    /// After Undo took a change back: the item is enabled again while steps remain.
    Delay undoEnabledAgain = 0.3;
    /// Mailbox Search, Select All, showing a favourite mailbox, closing a window.
    Delay focusMoves = 0.05;
    Delay remindMeSheet = 0.5;
    /// Get New Mail: the messages waiting on the server arrive.
    Delay newMailArrives = 1.0;
    /// Organize by Conversation and the Sort By items: the list is shown anew.
    Delay viewChanges = 0.1;
    /// What pressing a disabled item answers; nothing means it answers success and does nothing.
    std::optional<platform::AXError> disabledPress = platform::AXErrorCode::failure;
};

class MailEffects {
public:
    /// Gives the menu items of `mail` their press; everything passed must outlive the effects'
    /// use, and work still queued when the effects are gone does nothing. `clock` tells Mail's
    /// time, which the Remind Me sheet starts from.
    MailEffects(SimulatedMail& mail, FakeAX& fake, platform::Dispatch& dispatch, const platform::Clock& clock,
                MailMenuQuirks menuQuirks = {}, MailEffectTimes times = {});
    MailEffects(const MailEffects&) = delete;
    MailEffects& operator=(const MailEffects&) = delete;
    ~MailEffects();

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace kestrova::sim
