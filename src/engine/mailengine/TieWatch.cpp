/*
 * Polls Mail's focused window after a reply until a window other than the starting one shows up,
 * then ties it to the original if its title fits. `start` fixes the deadline, and `look` and
 * `lookLater` call each other through the actions queue until a tie is made, another window proves
 * to be the wrong one, or time runs out. Nothing blocks the queue between looks.
 */
#include "engine/mailengine/TieWatch.hpp"

#include "core/mail/SubjectPrefixes.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/actions/ListNavigation.hpp"
#include "engine/actions/ReplyWorkflows.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "engine/mail/MailFocus.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/SerialQueue.hpp"

#include <utility>

namespace kestrova {

namespace {

/// How long after a reply its new window may still be tied to the original, and how often the
/// focused window is looked at meanwhile.
constexpr Duration tieWatchSpan = Duration::seconds(5);
// The pause follows each look, so if a look takes 0.3 s, the next begins 0.4 s after it did.
constexpr Duration tiePollInterval = Duration::seconds(0.1);

} // namespace

TieWatch::TieWatch(Parts parts) : parts_(std::move(parts)) {}

void TieWatch::start(const TiedOriginal& original, const platform::AXElement& from, std::int32_t pid) const {
    lookLater(original, from, pid, parts_.clock.now() + tieWatchSpan, Duration());
}

// The pending job holds the watch itself, which must therefore be owned by a `shared_ptr`. If the
// queue is gone, the watch just ends.
void TieWatch::lookLater(const TiedOriginal& original, const platform::AXElement& from, std::int32_t pid,
                         AbsoluteTime until, Duration delay) const {
    if (const std::shared_ptr<platform::SerialQueue> queue = parts_.queue.lock()) {
        queue->asyncAfter(delay, [watch = shared_from_this(), original, from, pid, until] {
            watch->look(original, from, pid, until);
        });
    }
}

void TieWatch::look(const TiedOriginal& original, const platform::AXElement& from, std::int32_t pid,
                    AbsoluteTime until) const {
    // Only asks whether the engine is gone: holding it here could make this queue the last owner.
    if (parts_.owner.expired() || !(parts_.clock.now() < until)) {
        return;
    }
    const std::optional<platform::AXElement> window =
        parts_.focus->focusedWindow(pid, ListNavigation::readTimeout);
    // No focused window, or still the one the reply started from, means the new window has not
    // come forward yet.
    if (!window || *window == from) {
        lookLater(original, from, pid, until, tiePollInterval);
        return;
    }
    parts_.ax.setMessagingTimeout(*window, ListNavigation::readTimeout.inSecondsFloat());
    std::optional<std::string> title;
    try {
        const std::optional<platform::AXValue> value = AX::attribute(parts_.ax, *window, "AXTitle");
        if (const std::string* text = value ? value->as<std::string>() : nullptr) {
            title = *text;
        }
    } catch (const AXFailure&) {
        // An unreadable title counts as none yet.
    }
    // Only strings already cached are used; without them, or without prefixes made from them, the
    // fallback prefixes decide.
    const std::optional<MailStrings> strings = parts_.mailState.cachedStrings(pid);
    const std::optional<SubjectPrefixes> prefixes =
        strings ? SubjectPrefixes::fromMailStrings(*strings) : std::nullopt;
    if (parts_.workflows->windowAnswers(title, original.facts,
                                        prefixes.value_or(SubjectPrefixes::fallback()))) {
        parts_.ties->record(original, *window);
        return;
    }
    // A window without a title may get one later, so it is looked at again. A title that does not
    // answer the original ends the watch.
    if (!title || title->empty()) {
        lookLater(original, from, pid, until, tiePollInterval);
    }
}

} // namespace kestrova
