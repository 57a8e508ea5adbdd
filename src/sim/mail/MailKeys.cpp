#include "sim/mail/MailKeys.hpp"

#include "platform/events/EventFlag.hpp"
#include "sim/mail/HandlerGate.hpp"
#include "sim/mail/MailMenus.hpp"
#include "sim/mail/MailTree.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace kestrova::sim {

namespace {

constexpr std::uint16_t downArrow = 125;
constexpr std::uint16_t upArrow = 126;
constexpr std::uint16_t escape = 53;
constexpr std::uint16_t deleteKey = 51;
constexpr std::uint16_t tab = 48;
constexpr std::uint16_t returnKey = 36;
constexpr std::uint16_t keypadEnter = 76;
/// The row one `step` past the selected rows among `rows`: after the last of them going down,
/// before the first going up; the ends hold.
std::optional<std::string> stepped(const std::vector<std::string>& rows,
                                   const std::vector<std::string>& selected, int step) {
    std::optional<std::ptrdiff_t> first;
    std::optional<std::ptrdiff_t> last;
    for (std::ptrdiff_t index = 0; index < std::ssize(rows); ++index) {
        if (std::ranges::find(selected, rows[static_cast<std::size_t>(index)]) != selected.end()) {
            first = first.value_or(index);
            last = index;
        }
    }
    if (!first) {
        return std::nullopt;
    }
    const std::ptrdiff_t index = step > 0 ? *last + step : *first + step;
    return rows[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(index, 0, std::ssize(rows) - 1))];
}

/// Down or Up: the selection moves in the focused list, or with Option within the selected
/// message's conversation. With nothing selected the list selects its first row, or its last.
void moveSelection(MailState& state, int step, bool inConversation) {
    if (state.windows.empty() || !state.frontmost) {
        return;
    }
    MailWindow& front = state.windows.front();
    auto* viewer = std::get_if<MailViewer>(&front.content);
    if (viewer && viewer->selection.empty() && !inConversation &&
        front.focus == MailWindowFocus::messageList) {
        const auto rows = state.rowsOf(*viewer);
        if (!rows.empty()) {
            const std::string& end = (step > 0 ? rows.front() : rows.back())->messageId;
            viewer->selection = {end};
            MailTree::scrollRowIntoView(state, front.id, end);
        }
        return;
    }
    // Several rows selected: the move goes from them to the one row past them, as in the list.
    if (!viewer || viewer->selection.empty() || (inConversation && viewer->selection.size() != 1)) {
        return;
    }
    const MailMessage* selected = state.message(viewer->selection.front());
    std::vector<std::string> rows;
    for (const MailMessage* message : state.rowsOf(*viewer)) {
        if (!inConversation || (selected && message->conversation == selected->conversation)) {
            rows.push_back(message->messageId);
        }
    }
    const bool listFocused = front.focus == MailWindowFocus::messageList;
    if ((inConversation && rows.size() < 2) || (!inConversation && !listFocused)) {
        return;
    }
    if (const auto next = stepped(rows, viewer->selection, step)) {
        viewer->selection = {*next};
        MailTree::scrollRowIntoView(state, front.id, *next);
    }
}

/// The character a key types on a US keyboard (letters, digits, space and Return), for an event that
/// carries no characters of its own.
std::optional<char> keyCharacter(std::uint16_t keyCode) {
    static const std::map<std::uint16_t, char> characters{
        {0, 'a'},  {1, 's'},  {2, 'd'},  {3, 'f'},  {4, 'h'},  {5, 'g'},  {6, 'z'},  {7, 'x'},
        {8, 'c'},  {9, 'v'},  {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'}, {16, 'y'},
        {17, 't'}, {18, '1'}, {19, '2'}, {20, '3'}, {21, '4'}, {22, '6'}, {23, '5'}, {25, '9'},
        {26, '7'}, {28, '8'}, {29, '0'}, {31, 'o'}, {32, 'u'}, {34, 'i'}, {35, 'p'}, {36, '\n'},
        {37, 'l'}, {38, 'j'}, {40, 'k'}, {45, 'n'}, {46, 'm'}, {49, ' '}};
    const auto found = characters.find(keyCode);
    return found == characters.end() ? std::nullopt : std::optional(found->second);
}

/// Tab moves focus through the compose window's fields, Shift-Tab back; both stop at the ends.
void tabThroughCompose(MailState& state, bool back) {
    static constexpr std::array fields{MailWindowFocus::toField, MailWindowFocus::ccField,
                                       MailWindowFocus::subjectField, MailWindowFocus::body};
    if (state.windows.empty() || !state.frontmost || state.openMenu ||
        !std::holds_alternative<MailCompose>(state.windows.front().content)) {
        return;
    }
    MailWindowFocus& focus = state.windows.front().focus;
    const auto found = std::ranges::find(fields, focus);
    if (found == fields.end()) {
        return;
    }
    const auto index = static_cast<std::ptrdiff_t>(found - fields.begin()) + (back ? -1 : 1);
    focus = fields[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(index, 0, std::ssize(fields) - 1))];
}

char upper(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

/// What a key without Command or Control types: the characters the event carries, as the person's
/// layout typed them, else its character on a US keyboard. A control character (Return's, Tab's)
/// is the key's own, not text.
std::optional<std::string> typedText(const platform::Event& event) {
    const platform::EventFlags flags = event.flags();
    if ((flags & platform::EventFlag::control) != 0) {
        return std::nullopt;
    }
    const std::string& characters = event.characters();
    if (!characters.empty() && std::ranges::none_of(characters, [](char byte) {
            return static_cast<unsigned char>(byte) < ' ' || byte == '\x7f';
        })) {
        return characters;
    }
    const auto keyCode =
        static_cast<std::uint16_t>(event.integerField(platform::EventField::keyboardEventKeycode));
    const auto character = keyCharacter(keyCode);
    if (!character) {
        return std::nullopt;
    }
    return std::string(1, (flags & platform::EventFlag::shift) != 0 ? upper(*character) : *character);
}

/// The compose window's field that takes typed text now, if it takes `text`: a line break goes to
/// the body alone.
std::string* composeField(MailCompose& compose, MailWindowFocus focus, const std::string& text) {
    if (focus == MailWindowFocus::body) {
        return &compose.body;
    }
    if (text == "\n") {
        return nullptr;
    }
    switch (focus) {
    case MailWindowFocus::toField:
        return &compose.toText;
    case MailWindowFocus::ccField:
        return &compose.ccText;
    case MailWindowFocus::subjectField:
        return &compose.subject;
    default:
        return nullptr;
    }
}

/// Text typed goes to the focused field: a field of the compose window, or the search field.
void type(MailState& state, const std::string& text) {
    if (state.windows.empty() || !state.frontmost || state.openMenu) {
        return;
    }
    MailWindow& front = state.windows.front();
    const bool lineBreak = text == "\n";
    if (auto* compose = std::get_if<MailCompose>(&front.content)) {
        if (std::string* field = composeField(*compose, front.focus, text)) {
            *field += text;
        }
    } else if (auto* viewer = std::get_if<MailViewer>(&front.content);
               viewer && front.focus == MailWindowFocus::searchField && !lineBreak) {
        viewer->searchText += text;
    }
}

/// Escape closes an open menu; otherwise, in the search field, it ends the search and gives the
/// keyboard back to the message list.
void escapeFrom(MailState& state) {
    if (state.openMenu) {
        state.openMenu.reset();
        return;
    }
    if (state.windows.empty() || !state.frontmost) {
        return;
    }
    MailWindow& front = state.windows.front();
    auto* viewer = std::get_if<MailViewer>(&front.content);
    if (viewer && front.focus == MailWindowFocus::searchField) {
        viewer->searchText.clear();
        front.focus = MailWindowFocus::messageList;
    }
}

} // namespace

struct MailKeys::Core : Gated<Core> {
    SimulatedMail& mail;
    Delay delay;
    std::shared_ptr<platform::SerialQueue> queue;
    /// Keys that reached Mail and that it has not applied yet.
    std::atomic<int> waiting{0};
    /// Keys typed while Mail moves the keyboard, in their order, for where it moves it.
    std::mutex heldMutex;
    std::vector<platform::EventRef> held;
    /// Keys Mail took in and has not got round to, in their order; under `heldMutex`.
    std::deque<std::pair<std::uint64_t, platform::EventRef>> queued;
    std::uint64_t nextSerial = 0;
    std::mutex applyMutex;

    Core(SimulatedMail& mail, platform::Dispatch& dispatch, Delay delay)
        : mail(mail), delay(delay),
          queue(dispatch.makeSerialQueue("Mail", platform::QualityOfService::userInitiated)) {}

    /// Keys posted to a process Mail ran as before are lost with it.
    void receive(std::int32_t pid, const platform::EventRef& event) {
        const MailState state = mail.model().state();
        if (!event || event->type() != platform::EventTypeCode::keyDown || !state.running ||
            state.pid != pid || hold(state, event)) {
            return;
        }
        queueKey(event);
    }

    /// Mail takes the key in now and gets round to it after its delay, or sooner when a request
    /// through Accessibility comes after it.
    void queueKey(const platform::EventRef& event) {
        if (!delay) {
            return;
        }
        std::uint64_t serial = 0;
        {
            std::lock_guard lock(heldMutex);
            serial = nextSerial++;
            queued.emplace_back(serial, event);
        }
        ++waiting;
        queue->asyncAfter(Duration::seconds(*delay), [weak = gated(), serial] {
            if (const auto self = weak.lock()) {
                self->applyQueued(serial);
            }
        });
    }

    /// Applies the queued keys up to the one numbered `last`, in their order; one at a time,
    /// whoever applies them.
    void applyQueued(std::uint64_t last) {
        std::lock_guard applying(applyMutex);
        for (;;) {
            platform::EventRef event;
            {
                std::lock_guard lock(heldMutex);
                if (queued.empty() || queued.front().first > last) {
                    return;
                }
                event = queued.front().second;
                queued.pop_front();
            }
            if (mail.model().state().running) {
                handle(event);
            }
            --waiting;
        }
    }

    /// Keeps `event` for later while Mail moves the keyboard, or while keys before it wait.
    bool hold(const MailState& state, const platform::EventRef& event) {
        std::lock_guard lock(heldMutex);
        if (state.focusMovesPending == 0 && held.empty()) {
            return false;
        }
        held.push_back(event);
        ++waiting;
        return true;
    }

    /// Mail gets round to the key: it acts where the keyboard is now, unless Mail took a press
    /// that moves the keyboard since the key arrived.
    void handle(const platform::EventRef& event) {
        const MailState state = mail.model().state();
        if (hold(state, event)) {
            return;
        }
        const auto keyCode =
            static_cast<std::uint16_t>(event->integerField(platform::EventField::keyboardEventKeycode));
        const platform::EventFlags flags = event->flags();
        const bool otherModifiers = (flags & (platform::EventFlag::shift | platform::EventFlag::control |
                                              platform::EventFlag::command)) != 0;
        std::function<void(MailState&)> change;
        if ((flags & platform::EventFlag::command) != 0) {
            if (const auto item = keyEquivalentItem(state, keyCode, flags)) {
                // Mail picks the item itself, as if chosen from its menu.
                mail.pressMenuItem(*item);
            }
            return;
        }
        if (const MailWindow* front = state.windows.empty() ? nullptr : &state.windows.front();
            front && front->overlay == MailOverlay::remindMe && !state.openMenu) {
            return answerRemindMe(state, front->id, keyCode);
        }
        if ((keyCode == downArrow || keyCode == upArrow) && !otherModifiers) {
            const int step = keyCode == downArrow ? 1 : -1;
            const bool inConversation = (flags & platform::EventFlag::option) != 0;
            change = [step, inConversation](MailState& state) { moveSelection(state, step, inConversation); };
        } else if (keyCode == tab &&
                   (flags & (platform::EventFlag::control | platform::EventFlag::option)) == 0) {
            const bool back = (flags & platform::EventFlag::shift) != 0;
            change = [back](MailState& state) { tabThroughCompose(state, back); };
        } else if (keyCode == escape) {
            change = [](MailState& state) { escapeFrom(state); };
        } else if (const auto typed = typedText(*event)) {
            change = [text = *typed](MailState& state) { type(state, text); };
        }
        if (change) {
            mail.model().change(change);
        }
    }

    /// Once Mail has moved the keyboard, the keys typed meanwhile reach it where it is now, in
    /// their order.
    void releaseHeld() {
        {
            // Most changes find nothing held, and need not copy Mail's state.
            std::lock_guard lock(heldMutex);
            if (held.empty()) {
                return;
            }
        }
        const MailState state = mail.model().state();
        std::vector<platform::EventRef> released;
        {
            std::lock_guard lock(heldMutex);
            if (state.focusMovesPending > 0 || held.empty()) {
                return;
            }
            released = std::exchange(held, {});
        }
        for (const platform::EventRef& event : released) {
            --waiting;
            receive(state.pid, event);
        }
    }

    /// The Remind Me sheet holds the keyboard: Return presses its Schedule button while that is
    /// there and enabled, Escape its Cancel button, and other keys do nothing behind it.
    void answerRemindMe(const MailState& state, MailWindowId window, std::uint16_t keyCode) {
        const bool schedules = keyCode == returnKey || keyCode == keypadEnter;
        if (schedules ? state.remindMeSheet.schedule == MailRemindMeSheet::Schedule::enabled
                      : keyCode == escape) {
            mail.model().answerRemindMe(window, schedules);
        }
    }

    /// The enabled menu item whose key equivalent the chord is.
    std::optional<std::string> keyEquivalentItem(const MailState& state, std::uint16_t keyCode,
                                                 platform::EventFlags flags) const {
        const std::int64_t modifiers = ((flags & platform::EventFlag::shift) != 0 ? 1 : 0) |
                                       ((flags & platform::EventFlag::option) != 0 ? 2 : 0) |
                                       ((flags & platform::EventFlag::control) != 0 ? 4 : 0);
        const auto character = keyCharacter(keyCode);
        for (const MailNodeSpec& spec : MailMenus::menuBar(state, mail.menuQuirks())) {
            const auto attribute = [&](const char* name) {
                const auto found = spec.attributes.find(name);
                return found == spec.attributes.end() ? platform::AXValue() : found->second;
            };
            const bool sameKey =
                keyCode == deleteKey
                    ? attribute("AXMenuItemCmdGlyph") == platform::AXValue(MailMenus::deleteLeftGlyph)
                    : character && attribute("AXMenuItemCmdChar") ==
                                       platform::AXValue(std::string(1, upper(*character)));
            if (sameKey && attribute("AXMenuItemCmdModifiers") == platform::AXValue(modifiers) &&
                attribute("AXEnabled") == platform::AXValue(true)) {
                return spec.key;
            }
        }
        return std::nullopt;
    }
};

bool MailKeys::keysWaiting() const {
    return core_->waiting.load() > 0;
}

MailKeys::MailKeys(SimulatedMail& mail, FakeEventServices& events, platform::Dispatch& dispatch, Delay delay)
    : core_(std::make_shared<Core>(mail, dispatch, delay)) {
    const auto sinkFor = [&mail, &events, weak = core_->gated()](std::int32_t pid) {
        events.setKeySink(pid, [weak, pid](const platform::EventRef& event) {
            if (const auto core = weak.lock()) {
                core->receive(pid, event);
            }
        });
        // Mail takes keys and Accessibility requests in the order they came: keys it kept while
        // it moved the keyboard, which a change on another thread may have ended without yet
        // handing them back, among them.
        mail.ax().setBeforeRequests(pid, [weak] {
            if (const auto core = weak.lock()) {
                core->releaseHeld();
                core->applyQueued(std::numeric_limits<std::uint64_t>::max());
            }
        });
    };
    // A launched Mail takes keys under its new pid.
    mail.model().addListener([&mail, sinkFor, weak = core_->gated(),
                              last = std::make_shared<std::atomic<std::int32_t>>(mail.pid())] {
        const std::int32_t pid = mail.pid();
        const auto core = weak.lock();
        if (core && last->exchange(pid) != pid) {
            sinkFor(pid);
        }
        if (core) {
            core->releaseHeld();
        }
    });
    sinkFor(mail.pid());
}

MailKeys::~MailKeys() {
    core_->handlerGate().close();
}

} // namespace kestrova::sim
