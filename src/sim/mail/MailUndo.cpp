/*
 * Records edits to the messages as before-and-after pairs and reverses them one step at a time.
 * registerStep pushes a step onto state.undoSteps, takeLast pops the newest, and takeBack applies
 * it to the messages first and to the viewer's selection second. Popping and applying are separate
 * calls, so undoing takes both.
 */
#include "sim/mail/MailUndo.hpp"

#include "sim/mail/MailTree.hpp"

#include <algorithm>

namespace kestrova::sim {

void MailUndo::registerStep(MailState& state, std::string title, const std::vector<MailMessage>& before,
                            std::optional<MailWindowId> viewer, std::vector<std::string> selection) {
    MailUndoStep step{.title = title, .viewer = viewer, .selection = std::move(selection)};
    for (std::size_t index = 0; index < state.messages.size(); ++index) {
        // Messages are paired by position, so a change must keep the existing ones in order and
        // append new ones. With two messages before and three now, index 2 is recorded as added.
        if (index >= before.size()) {
            step.changes.push_back({std::nullopt, state.messages[index]});
        } else if (before[index] != state.messages[index]) {
            step.changes.push_back({before[index], state.messages[index]});
        }
    }
    state.undoSteps.push_back(std::move(step));
    state.undoAction = std::move(title);
}

std::optional<MailUndoStep> MailUndo::takeLast(MailState& state) {
    if (state.undoSteps.empty()) {
        return std::nullopt;
    }
    MailUndoStep step = std::move(state.undoSteps.back());
    state.undoSteps.pop_back();
    return step;
}

void MailUndo::takeBack(MailState& state, const MailUndoStep& step) {
    for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change) {
        const MailMessage& after = change->after;
        // The message is looked up by id and by the mailbox the step left it in, so one moved
        // elsewhere since is skipped.
        const auto found = std::ranges::find_if(state.messages, [&](const MailMessage& message) {
            return message.messageId == after.messageId && message.mailbox == after.mailbox;
        });
        if (found == state.messages.end()) {
            continue;
        }
        if (!change->before) {
            state.messages.erase(found);
            continue;
        }
        // Only what the step changed goes back; what changed since by other means stays.
        const MailMessage& before = *change->before;
        // If the step marked a message read and it was flagged afterwards, read goes back but the
        // new flag stays, because the step holds two equal flag values.
        const auto revert = [](auto& now, const auto& was, const auto& left) {
            if (was != left) {
                now = was;
            }
        };
        revert(found->mailbox, before.mailbox, after.mailbox);
        revert(found->read, before.read, after.read);
        revert(found->flag, before.flag, after.flag);
        revert(found->muted, before.muted, after.muted);
        revert(found->remindAt, before.remindAt, after.remindAt);
    }
    const MailWindow* window = step.viewer ? state.window(*step.viewer) : nullptr;
    const auto* shown = window ? std::get_if<MailViewer>(&window->content) : nullptr;
    if (!shown) {
        return;
    }
    // The rows are read after the messages went back, so a message that returned to this list can
    // be selected again.
    std::vector<std::string> rows;
    for (const MailMessage* row : state.rowsOf(*shown)) {
        rows.push_back(row->messageId);
    }
    std::vector<std::string> selection;
    std::ranges::copy_if(step.selection, std::back_inserter(selection),
                         [&](const std::string& row) { return std::ranges::find(rows, row) != rows.end(); });
    if (selection.empty()) {
        return;
    }
    for (MailWindow& each : state.windows) {
        if (auto* viewer = each.id == *step.viewer ? std::get_if<MailViewer>(&each.content) : nullptr) {
            viewer->selection = selection;
        }
    }
    MailTree::scrollRowIntoView(state, *step.viewer, selection.front());
}

} // namespace kestrova::sim
