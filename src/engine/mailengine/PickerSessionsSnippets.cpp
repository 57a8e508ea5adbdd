/*
 * Opens the snippet picker and begins `insertSnippet` with the snippet chosen in it. Sessions are
 * numbered and matched as for the palette, but the content is offered at once, without a load on
 * the picks queue. The focused window is read on the action queue and reaches the pick through a
 * shared box.
 */
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/PalettePick.hpp"
#include "engine/mailengine/PickerSessions.hpp"
#include "engine/mailengine/SnippetPick.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/SerialQueue.hpp"

#include <memory>

namespace kestrova {

namespace {

// Spent on the action queue, so waiting this long does not hold up the main thread.
constexpr Duration windowReadTimeout = Duration::seconds(0.5);

} // namespace

void PickerSessions::presentSnippetPicker(std::int32_t pid, const std::string& key, std::int64_t epoch) {
    context_.mainQueue->async([this, owner = context_.owner, pid, key, epoch] {
        if (const std::shared_ptr<const void> alive = owner.lock()) {
            openSnippetPicker(pid, key, epoch);
        }
    });
}

void PickerSessions::openSnippetPicker(std::int32_t pid, const std::string& key, std::int64_t epoch) {
    if (snippetSession_ || !mayOpenPicker(epoch)) {
        return;
    }
    const std::int64_t id = ++snippetCount_;
    // Read behind any Mail work still queued, so it is the window the user sees when the picker opens.
    auto box = std::make_shared<WindowAtOpen>();
    context_.actionQueue->async(
        [focus = context_.focus, box, pid] { box->window = focus->focusedWindow(pid, windowReadTimeout); });
    const std::optional<platform::AXRect> frame = context_.windowFrame(pid);
    // The box may still be empty here; the session shares it with the queued read, which fills it
    // later.
    snippetSession_ = SnippetSession{id, pid, frame, key, epoch, box};
    context_.pickers->present(
        PickerKind::snippets(), pid, frame,
        onMainThread([this, id](std::optional<Pick> pick) { snippetPicked(pick, id); }));
    if (snippetSession_ && snippetSession_->id == id) {
        context_.pickers->offer(PickerContent::snippets());
    }
}

void PickerSessions::snippetPicked(const std::optional<Pick>& pick, std::int64_t id) {
    if (!snippetSession_ || snippetSession_->id != id) {
        return;
    }
    const SnippetSession session = std::move(*snippetSession_);
    snippetSession_.reset();
    // Null both when the picker closed without a choice and when the pick is not a snippet.
    const auto* chosen = pick ? pick->as<Pick::ChosenSnippet>() : nullptr;
    if (!chosen || !context_.isCurrent(session.resetEpoch)) {
        return;
    }
    // Hands on the box itself, not the window in it, because the read may not have finished yet.
    context_.begin(Command::insertSnippet, CommandContext::composeWindow, session.key, session.pid,
                   std::nullopt, SnippetPick{chosen->snippet, session.window, session.frame});
}

} // namespace kestrova
