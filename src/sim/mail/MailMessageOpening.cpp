/*
 * Finds the message and the frontmost viewer within a single model change, then points that viewer
 * at the message's own mailbox.
 */
#include "sim/mail/MailMessageOpening.hpp"

#include <algorithm>

namespace kestrova::sim::MailMessageOpening {

bool open(MailModel& model, const std::string& messageId) {
    bool opened = false;
    model.change([&](MailState& state) {
        const MailMessage* message = state.message(messageId);
        const auto viewer = std::ranges::find_if(state.windows, [](const MailWindow& window) {
            return std::holds_alternative<MailViewer>(window.content);
        });
        // Listeners are notified after this early return as well.
        if (!state.running || message == nullptr || viewer == state.windows.end()) {
            return;
        }
        auto& shown = std::get<MailViewer>(viewer->content);
        shown.shownMailbox = message->mailbox;
        shown.chosenMailbox.reset();
        shown.chosenRow.reset();
        // A search would hide the message's row.
        shown.searchText.clear();
        shown.selection = {messageId};
        viewer->focus = MailWindowFocus::messageList;
        // Windows [compose, message, viewer] become [viewer, compose, message]. This comes last,
        // as `shown` and `viewer` may refer to another window afterwards.
        std::rotate(state.windows.begin(), viewer, std::next(viewer));
        opened = true;
    });
    return opened;
}

} // namespace kestrova::sim::MailMessageOpening
