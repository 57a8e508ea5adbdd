#include "sim/mail/MailKeys.hpp"

#include "sim/mail/MailTree.hpp"

#include <algorithm>
#include <atomic>
#include <functional>

namespace kestrova::sim {

namespace {

constexpr std::uint16_t downArrow = 125;
constexpr std::uint16_t upArrow = 126;
constexpr std::uint16_t escape = 53;

constexpr platform::EventFlags shiftFlag = 0x20000;
constexpr platform::EventFlags controlFlag = 0x40000;
constexpr platform::EventFlags optionFlag = 0x80000;
constexpr platform::EventFlags commandFlag = 0x100000;

/// The row `step` rows from the single selected one, among `rows`; the ends hold.
std::optional<std::string> stepped(const std::vector<std::string>& rows, const std::string& from, int step) {
    const auto found = std::ranges::find(rows, from);
    if (found == rows.end()) {
        return std::nullopt;
    }
    const auto index = static_cast<std::ptrdiff_t>(found - rows.begin()) + step;
    return rows[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(index, 0, std::ssize(rows) - 1))];
}

/// Down or Up: the selection moves in the focused list, or with Option within the selected
/// message's conversation.
void moveSelection(MailState& state, int step, bool inConversation) {
    if (state.windows.empty() || !state.frontmost) {
        return;
    }
    MailWindow& front = state.windows.front();
    auto* viewer = std::get_if<MailViewer>(&front.content);
    if (!viewer || viewer->selection.size() != 1) {
        return;
    }
    const MailMessage* selected = state.message(viewer->selection.front());
    std::vector<std::string> rows;
    for (const MailMessage* message : state.messagesIn(viewer->shownMailbox)) {
        if (!inConversation || (selected && message->conversation == selected->conversation)) {
            rows.push_back(message->messageId);
        }
    }
    const bool listFocused = front.focus == MailWindowFocus::messageList;
    if ((inConversation && rows.size() < 2) || (!inConversation && !listFocused)) {
        return;
    }
    if (const auto next = stepped(rows, viewer->selection.front(), step)) {
        viewer->selection = {*next};
        MailTree::scrollRowIntoView(state, front.id, *next);
    }
}

} // namespace

struct MailKeys::Engine : std::enable_shared_from_this<Engine> {
    SimulatedMail& mail;
    Delay delay;
    std::shared_ptr<platform::SerialQueue> queue;

    Engine(SimulatedMail& mail, platform::Dispatch& dispatch, Delay delay)
        : mail(mail), delay(delay),
          queue(dispatch.makeSerialQueue("Mail", platform::QualityOfService::userInitiated)) {}

    /// Keys posted to a process Mail ran as before are lost with it.
    void receive(std::int32_t pid, const platform::EventRef& event) {
        const MailState state = mail.model().state();
        if (!event || event->type() != platform::EventTypeCode::keyDown || !state.running || state.pid != pid) {
            return;
        }
        const auto keyCode =
            static_cast<std::uint16_t>(event->integerField(platform::EventField::keyboardEventKeycode));
        const platform::EventFlags flags = event->flags();
        const bool otherModifiers = (flags & (shiftFlag | controlFlag | commandFlag)) != 0;
        std::function<void(MailState&)> change;
        if ((keyCode == downArrow || keyCode == upArrow) && !otherModifiers) {
            const int step = keyCode == downArrow ? 1 : -1;
            const bool inConversation = (flags & optionFlag) != 0;
            change = [step, inConversation](MailState& state) { moveSelection(state, step, inConversation); };
        } else if (keyCode == escape) {
            change = [](MailState& state) { state.openMenu.reset(); };
        }
        if (change && delay) {
            queue->asyncAfter(*delay, [weak = weak_from_this(), change] {
                if (const auto self = weak.lock(); self && self->mail.model().state().running) {
                    self->mail.model().change(change);
                }
            });
        }
    }
};

MailKeys::MailKeys(SimulatedMail& mail, FakeEventServices& events, platform::Dispatch& dispatch, Delay delay)
    : engine_(std::make_shared<Engine>(mail, dispatch, delay)) {
    const auto sinkFor = [&events, weak = std::weak_ptr(engine_)](std::int32_t pid) {
        events.setKeySink(pid, [weak, pid](const platform::EventRef& event) {
            if (const auto engine = weak.lock()) {
                engine->receive(pid, event);
            }
        });
    };
    // A launched Mail takes keys under its new pid.
    mail.model().addListener([&mail, sinkFor, weak = std::weak_ptr(engine_),
                              last = std::make_shared<std::atomic<std::int32_t>>(mail.pid())] {
        const std::int32_t pid = mail.pid();
        if (!weak.expired() && last->exchange(pid) != pid) {
            sinkFor(pid);
        }
    });
    sinkFor(mail.pid());
}

MailKeys::~MailKeys() = default;

} // namespace kestrova::sim
