#include "core/commands/MailboxPickerCommand.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/pickers/PickerWork.hpp"

#include <utility>

namespace kestrova {

namespace {

/// The reading pane's message count decides the in-conversation steps; it is read on the main
/// thread, so briefly.
constexpr float readingPaneTimeout = 0.05f;
constexpr double readingPaneBudget = 0.1;

} // namespace

bool MailEngine::mayOpenPicker(std::int64_t epoch) const {
    return epoch == resetEpoch_ && settings_.isEnabled && !paletteSession_ && !pickerSession_ &&
           !gate_.hasPendingCommand();
}

void MailEngine::presentPalette(CommandContext context, std::int32_t pid) {
    const std::string key = effectiveKeymap_->chord(ChordAction::commandPalette).label();
    mainQueue_->async([weak = weak_from_this(), context, pid, key, epoch = resetEpoch_] {
        if (const std::shared_ptr<MailEngine> engine = weak.lock()) {
            engine->openPalette(context, pid, key, epoch);
        }
    });
}

void MailEngine::openPalette(CommandContext context, std::int32_t pid, const std::string& key,
                             std::int64_t epoch) {
    if (!mayOpenPicker(epoch)) {
        return;
    }
    const std::int64_t id = ++paletteCount_;
    const std::optional<platform::AXRect> frame = screenFrame(frontWindowFrame(pid));
    paletteSession_ = PaletteSession{id, context, pid, frame, key, epoch};
    pickers_->present(
        PickerKind::palette(), pid, frame,
        onMainThread([id](MailEngine& engine, std::optional<Pick> pick) { engine.palettePicked(pick, id); }));
    if (!paletteSession_ || paletteSession_->id != id) {
        return;
    }
    pickQueue_->async([weak = weak_from_this(), main = mainQueue_, ax = &ports_.ax, clock = &ports_.clock,
                       pid, id, strings = mailStrings()] {
        PickerLoad load = PickerWork::load(PickerKind::palette(), pid, {*ax, *clock, strings});
        main->async([weak, id, load = std::move(load)] {
            const std::shared_ptr<MailEngine> engine = weak.lock();
            const auto* offer = load.as<PickerLoad::Offer>();
            if (engine && offer && engine->paletteSession_ && engine->paletteSession_->id == id) {
                engine->pickers_->offer(offer->content);
            }
        });
    });
}

void MailEngine::palettePicked(const std::optional<Pick>& pick, std::int64_t id) {
    if (!paletteSession_ || paletteSession_->id != id) {
        return;
    }
    const PaletteSession session = std::move(*paletteSession_);
    paletteSession_.reset();
    if (!pick || !settings_.isEnabled || session.resetEpoch != resetEpoch_) {
        return;
    }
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
                focus_->readingPaneMessageCount(session.pid, readingPaneTimeout, readingPaneBudget);
            if (!shown || *shown < 2) {
                command = command == Command::nextInConversation ? Command::next : Command::previous;
            }
        }
    } else if (const auto* mailbox = pick->as<Pick::Mailbox>()) {
        command = kestrova::command(mailbox->mode);
        palettePick = PalettePick{*pick, session.frame};
    } else {
        return;
    }
    const std::optional<CommandTicket> ticket = gate_.begin(command, session.context, session.key);
    if (!ticket) {
        return;
    }
    run(command, session.context, session.key, session.pid, *ticket, std::move(palettePick), std::nullopt);
}

} // namespace kestrova
