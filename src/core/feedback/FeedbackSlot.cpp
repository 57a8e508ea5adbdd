/*
 * Decides which feedback shows and what follows it. The public operations replace, queue or end
 * the content, and all of them set it through change, which keeps the serial in step.
 */
#include "core/feedback/FeedbackSlot.hpp"

#include <utility>

namespace kestrova {

void FeedbackSlot::show(Toast toast) {
    change(ShowsToast{std::move(toast)});
}

void FeedbackSlot::enqueue(Toast toast) {
    if (current) {
        waiting.push_back(std::move(toast));
        return;
    }
    change(ShowsToast{std::move(toast)});
}

void FeedbackSlot::showHUD(std::string prefix) {
    change(ShowsHUD{std::move(prefix)});
}

void FeedbackSlot::endHUD() {
    if (showsHUD()) {
        showNextWaiting();
    }
}

void FeedbackSlot::expire(int renderedSerial) {
    // A timer started for serial 4 does nothing once another toast has raised it to 5.
    if (renderedSerial == serial && showsToast()) {
        showNextWaiting();
    }
}

void FeedbackSlot::clear() {
    waiting.clear();
    change(std::nullopt);
}

// Counts up even when the new content equals the old, so showing the same toast twice gives two
// serials.
void FeedbackSlot::change(std::optional<Content> content) {
    current = std::move(content);
    ++serial;
}

void FeedbackSlot::showNextWaiting() {
    if (waiting.empty()) {
        change(std::nullopt);
        return;
    }
    Toast next = std::move(waiting.front());
    waiting.erase(waiting.begin());
    change(ShowsToast{std::move(next)});
}

bool FeedbackSlot::showsToast() const {
    return current && std::holds_alternative<ShowsToast>(*current);
}

bool FeedbackSlot::showsHUD() const {
    return current && std::holds_alternative<ShowsHUD>(*current);
}

} // namespace kestrova
