/*
 * Opens the Command Palette and turns a pick made in it into a Command. Opening waits for the main
 * queue's next turn, and the conditions are checked there, not at the time of the request. A
 * palette has a number instead of a ticket, and both its answer and its loaded content are matched
 * against that number. `palettePicked` clears the session, settles which Command is meant and
 * hands it to `begin`.
 */
#include "core/commands/MailboxPickerCommand.hpp"
#include "core/gate/KeyGate.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/PalettePick.hpp"
#include "engine/mailengine/PickerSessions.hpp"
#include "engine/mailengine/SnippetPick.hpp"
#include "engine/pickers/PickerWork.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/SerialQueue.hpp"

#include <utility>

namespace kestrova {

namespace {

/// The reading pane's message count decides the in-conversation steps; it is read on the main
/// thread, so briefly.
constexpr Duration readingPaneTimeout = Duration::seconds(0.05);
constexpr Duration messageCountBudget = Duration::seconds(0.1);

} // namespace

bool PickerSessions::mayOpenPicker(std::int64_t epoch) const {
    return context_.isCurrent(epoch) && !paletteSession_ && !pickerSession_ &&
           !context_.gate.hasPendingCommand();
}

void PickerSessions::presentPalette(CommandContext context, std::int32_t pid, const std::string& key,
                                    std::int64_t epoch) {
    // `epoch` is the one from the request, so a reset that comes before this turn makes
    // `openPalette` give up.
    context_.mainQueue->async([this, owner = context_.owner, context, pid, key, epoch] {
        if (const std::shared_ptr<const void> alive = owner.lock()) {
            openPalette(context, pid, key, epoch);
        }
    });
}

void PickerSessions::openPalette(CommandContext context, std::int32_t pid, const std::string& key,
                                 std::int64_t epoch) {
    if (!mayOpenPicker(epoch)) {
        return;
    }
    // Counted up before use: the first palette gets 1, and the default 0 belongs to none.
    const std::int64_t id = ++paletteCount_;
    const std::optional<platform::AXRect> frame = context_.windowFrame(pid);
    // Stored before `present`, which may answer at once; `palettePicked` must find the session
    // then.
    paletteSession_ = PaletteSession{id, context, pid, frame, key, epoch};
    context_.pickers->present(
        PickerKind::palette(), pid, frame,
        onMainThread([this, id](std::optional<Pick> pick) { palettePicked(pick, id); }));
    // The answer came inside `present`, so there is no palette left to load content for.
    if (!paletteSession_ || paletteSession_->id != id) {
        return;
    }
    context_.pickQueue->async([this, owner = context_.owner, main = context_.mainQueue, ax = &context_.ax,
                               clock = &context_.clock, pid, id, strings = context_.mailStrings] {
        PickerLoad load = PickerWork::load(PickerKind::palette(), pid, {*ax, *clock, strings});
        main->async([this, owner, id, load = std::move(load)] {
            const std::shared_ptr<const void> alive = owner.lock();
            const auto* offer = load.as<PickerLoad::Offer>();
            // If palette 1 closed and palette 2 opened during the load, content read for 1 is
            // dropped here. A load that brought no offer leaves the palette as it is.
            if (alive && offer && paletteSession_ && paletteSession_->id == id) {
                context_.pickers->offer(offer->content);
            }
        });
    });
}

void PickerSessions::palettePicked(const std::optional<Pick>& pick, std::int64_t id) {
    if (!paletteSession_ || paletteSession_->id != id) {
        return;
    }
    const PaletteSession session = std::move(*paletteSession_);
    // Cleared before anything begins, so a second answer with the same number cannot start the
    // Command again.
    paletteSession_.reset();
    if (!pick || !context_.isCurrent(session.resetEpoch)) {
        return;
    }
    // Only a starting value: both branches that reach `begin` replace it.
    Command command = Command::next;
    std::optional<PalettePick> palettePick;
    if (const auto* chosen = pick->as<Pick::ChosenCommand>()) {
        // Sending is never a palette row's business: the message would go without the user's own key.
        if (chosen->command == Command::send) {
            return;
        }
        command = chosen->command;
        if (command == Command::nextInConversation || command == Command::previousInConversation) {
            const std::optional<int> shown =
                context_.focus->readingPaneMessageCount(session.pid, readingPaneTimeout, messageCountBudget);
            // A step inside a conversation needs two messages or more. With a count of 1, or none
            // read in time, `nextInConversation` becomes `next` and `previousInConversation`
            // becomes `previous`; with 2 the Command stays.
            if (!shown || *shown < 2) {
                command = command == Command::nextInConversation ? Command::next : Command::previous;
            }
        }
    } else if (const auto* mailbox = pick->as<Pick::Mailbox>()) {
        // `pickerKind` later turns this Command back into the same mode, so the pick fits the
        // session made for it.
        command = kestrova::command(mailbox->mode);
        palettePick = PalettePick{*pick, session.frame};
    } else {
        return;
    }
    context_.begin(command, session.context, session.key, session.pid, std::move(palettePick), std::nullopt);
}

} // namespace kestrova
