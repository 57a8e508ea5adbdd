#include "core/gate/KeyGate.hpp"

#include "core/commands/CommandContextRules.hpp"
#include "core/commands/CommandSpec.hpp"
#include "core/commands/ComposeSend.hpp"
#include "core/commands/ConversationRouting.hpp"
#include "core/commands/SnippetInsert.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/EventAge.hpp"
#include "core/keys/KeyChord.hpp"
#include "core/keys/Keymap.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace kestrova {

namespace {

constexpr std::string_view returnCharacter = "\r";
/// Should stored overrides give two actions one chord, the first of this order takes it.
constexpr std::array chordActions{ChordAction::send, ChordAction::sendAndArchive, ChordAction::snippetPicker,
                                  ChordAction::commandPalette, ChordAction::unsubscribeAndBlock};
constexpr char32_t upArrow = 0x1E;
constexpr char32_t downArrow = 0x1F;
constexpr char32_t upArrowFunctionKey = 0xF700;
constexpr char32_t downArrowFunctionKey = 0xF701;

GateVerdict pass() {
    return GateVerdict::passThrough();
}

GateVerdict swallow() {
    return GateVerdict::swallow();
}

/// An unset fact answers as unknown, which counts against acting.
bool ask(const std::function<bool()>& fact) {
    return fact && fact();
}

template <typename T> std::optional<T> ask(const std::function<std::optional<T>()>& fact) {
    return fact ? fact() : std::nullopt;
}

/// Kestrova's keys are on, Mail is in front and no password field takes the keys.
bool isReady(const GateInputs& inputs) {
    return inputs.isEnabled && inputs.mailIsFrontmost && !inputs.secureInputActive;
}

/// Too old or of unknown age (a NaN age is unknown too).
bool isStale(const GateInputs& inputs) {
    return !inputs.eventAge || !(*inputs.eventAge <= KeyGate::staleEventLimit);
}

std::optional<char32_t> singleScalar(std::string_view character) {
    const std::u32string scalars = text::scalars(character);
    return scalars.size() == 1 ? std::optional<char32_t>(scalars.front()) : std::nullopt;
}

/// −1 for the Up Arrow, +1 for the Down Arrow, pressed without any modifier (Shift included).
std::optional<int> ringArrow(const KeyInput& input) {
    if (!input.modifiers.isEmpty()) {
        return std::nullopt;
    }
    switch (singleScalar(input.character).value_or(0)) {
    case upArrow:
    case upArrowFunctionKey:
        return -1;
    case downArrow:
    case downArrowFunctionKey:
        return 1;
    default:
        return std::nullopt;
    }
}

std::string_view ringKeys(int by) {
    return by < 0 ? "↑" : "↓";
}

bool hasStepOf(const CommandTicket& ticket, std::uint64_t session) {
    return ticket.selectModeStep && ticket.selectModeSession == session;
}

bool isTextOrListKey(const KeyInput& input) {
    return Keymap::typesText(input) || KeyGate::isListKey(input);
}

/// Escape, or a shortcut that is none of Kestrova's chords.
bool isMailsKey(const KeyInput& input, const GateInputs& inputs) {
    if (Keymap::isUnmodified(input)) {
        return input.character == Keymap::escape;
    }
    if (!inputs.keymap) {
        return true;
    }
    return std::none_of(chordActions.begin(), chordActions.end(),
                        [&](ChordAction action) { return inputs.keymap->chord(action).matches(input); });
}

/// The single-key Command of a ready, unmodified key.
std::optional<Command> candidate(const KeyInput& input, const GateInputs& inputs) {
    if (!inputs.keymap || !isReady(inputs) || !Keymap::isUnmodified(input)) {
        return std::nullopt;
    }
    return inputs.keymap->command(input);
}

} // namespace

KeyGate::KeyGate(std::function<double()> clock)
    : cancellation_(std::make_shared<TicketCancellation>()), clock_(std::move(clock)) {
    consumed_.reserve(8);
    queued_.reserve(maxQueued);
}

// The key-down decision. The order of the steps is what keeps a key that is not Kestrova's
// business away from every round trip to Mail; do not reorder.

GateVerdict KeyGate::keyDown(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs) {
    GateVerdict verdict = decide(keyCode, input, inputs);
    // Escape passed to Mail leaves the search field for the list, which Mail may still be moving
    // the keyboard away from: what is typed next is for the list.
    if (!keyboardWait_ && !keysWentOn_ && !input.isRepeat && input.character == Keymap::escape &&
        Keymap::isUnmodified(input) && std::holds_alternative<GateVerdict::PassThrough>(verdict.value)) {
        // However long the query took to type: Escape leaves the field for the list all the same.
        const auto search = moving(FocusMove::toSearchField);
        if (const auto left = search ? search : searchedInto_) {
            keyboardWait_ =
                KeyboardWait{KeyboardWait::Until::list, std::nullopt, *left, keyboardWaitDeadline(*left)};
        }
    }
    return verdict;
}

GateVerdict KeyGate::decide(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs) {
    const SelectModeReport report(*this);
    // 1, 2: a picker has the keys.
    if (inputs.pickerActing || inputs.pickerPresented) {
        if (input.isRepeat) {
            return heldRepeat(keyCode);
        }
        forget(keyCode);
        prefix_.reset();
        queued_.clear();
        if (inputs.pickerActing && !isStale(inputs)) {
            return holdBehindPick(keyCode, input, inputs);
        }
        // A key that reaches Mail while the picker shows was typed before its panel had the
        // keyboard: it is the picker's, as the keys typed into its panel are.
        if (inputs.pickerPresented && isReady(inputs) && ask(inputs.mailOwnsKeyboardFocus)) {
            // Its key-up goes with it.
            hold(keyCode, Held::swallowedKey());
            return GateVerdict::typeIntoPicker();
        }
        return pass();
    }
    // 3: the help overlay takes the next key, unless focus is not Mail's.
    if (inputs.helpVisible && isReady(inputs)) {
        if (input.isRepeat) {
            // A scroll key held down keeps scrolling the overlay its key-down went to.
            if (const Held* heldAs = held(keyCode);
                heldAs != nullptr && heldAs->kind == Held::Kind::help && ask(inputs.mailOwnsKeyboardFocus)) {
                return GateVerdict::dismissHelp(true, keyCode);
            }
            return heldRepeat(keyCode);
        }
        if (ask(inputs.mailOwnsKeyboardFocus)) {
            prefix_.reset();
            queued_.clear();
            if (!Keymap::isUnmodified(input)) {
                forget(keyCode);
                return GateVerdict::dismissHelp(false, keyCode);
            }
            hold(keyCode, Held::helpKey());
            return GateVerdict::dismissHelp(true, keyCode);
        }
    } else if (input.isRepeat) {
        // 4
        return repeatDown(keyCode, input, inputs);
    }
    // 5: a new key-down replaces whatever the last one of this key left.
    forget(keyCode);
    // While the keyboard is on its way to where earlier keys were typed for, the keys after them
    // wait with them, so that all are handled there in their order.
    if (keyboardWait_) {
        // Mail's own keys wait only as long as Mail may take to move the keyboard, however long a
        // Command before them takes.
        if (!keyboardWait_->mailKeyDeadline && isMailsKey(input, inputs)) {
            keyboardWait_->mailKeyDeadline = clock_() + settleCap(keyboardWait_->mover);
        }
        return holdForKeyboard(keyCode);
    }
    if (!keysWentOn_) {
        if (auto wait = chordWait(input, inputs)) {
            keyboardWait_ = std::move(wait);
            return holdForKeyboard(keyCode);
        }
        if (auto wait = closingWait(input, inputs)) {
            keyboardWait_ = std::move(wait);
            return holdForKeyboard(keyCode);
        }
    }
    // 6, 7: a shortcut typed while a Command runs belongs to Mail, and so does everything after it
    // until that Command is done.
    const bool shortcutWhilePending = !Keymap::isUnmodified(input) && hasPendingCommand();
    if (shortcutWhilePending) {
        queued_.clear();
        // Only a running Command's finish ends the wait; with none running the shortcut passes alone.
        if (running_) {
            passUntilIdle_ = true;
        }
    }
    if (shortcutWhilePending || passUntilIdle_) {
        prefix_.reset();
        return pass();
    }
    // 8
    if (prefix_) {
        const WaitingPrefix waiting = std::move(*prefix_);
        prefix_.reset();
        if (clock_() < waiting.deadline) {
            return secondKey(waiting, keyCode, input, inputs);
        }
    }
    // 9: a late key passes; late typing also means the user did not wait for a queued barrier.
    if (isStale(inputs)) {
        if (barrierQueued() && inputs.isEnabled && inputs.mailIsFrontmost && Keymap::isUnmodified(input) &&
            isTextOrListKey(input)) {
            dropBarriersFromQueue();
        }
        return pass();
    }
    if (!inputs.keymap) {
        // No keymap, no key of Kestrova's.
        return pass();
    }
    // 10
    if (auto verdict = chordKey(keyCode, input, inputs)) {
        return std::move(*verdict);
    }
    // 11
    if (barrierQueued()) {
        return holdText(keyCode, input, inputs);
    }
    // 12
    if (selectKeys_) {
        if (auto verdict = selectModeKey(keyCode, input, inputs)) {
            return std::move(*verdict);
        }
    }
    // 13
    const EffectiveKeymap& keymap = *inputs.keymap;
    if (keymap.isSpecialKey(input)) {
        return specialKey(keyCode, input, inputs);
    }
    // 14
    std::optional<Command> command;
    bool isPrefix = false;
    if (isReady(inputs) && Keymap::isUnmodified(input)) {
        command = keymap.command(input);
        isPrefix = !command && keymap.prefix(input).has_value();
    }
    if (!command && !isPrefix) {
        return unmappedKey(keyCode, input, inputs);
    }
    // 15 – 18
    if (barrierRunning() || settling(inputs)) {
        return pass();
    }
    const auto context = focusContext(inputs);
    if (!context) {
        if (selectKeys_) {
            endSelectMode();
        }
        return pass();
    }
    leftTheListTest(*context);
    // 19, 20
    return command ? commandKey(keyCode, *command, *context, input, inputs)
                   : prefixKey(keyCode, input, inputs);
}

GateVerdict KeyGate::prefixKey(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs) {
    const double timeout = Keymap::prefixTimeout(inputs.slowKeysDelay, inputs.voiceOverRunning);
    prefix_ = WaitingPrefix{input.character, clock_() + timeout, timeout, inputs.keymap};
    hold(keyCode, Held::prefixKey());
    return swallow();
}

GateVerdict KeyGate::commandKey(std::uint16_t keyCode, Command command, CommandContext context,
                                const KeyInput& input, const GateInputs& inputs) {
    if (!allows(context, command)) {
        // The engine reports the Command as not available here; the gate does not refuse it.
        return issue(keyCode, command, context, input.character);
    }
    if (auto step = SelectMode::step(command, selectKeys_)) {
        if (step->isStart()) {
            startSelectMode();
        }
        return issue(keyCode, command, context, input.character, std::move(step));
    }
    const Command routed = ConversationRouting::route(command, inputs.messagesShown);
    auto quickFile = command == Command::quickFile ? inputs.keymap->quickFile(input) : std::nullopt;
    return issue(keyCode, routed, context, input.character, std::nullopt, std::move(quickFile));
}

// Side paths.

GateVerdict KeyGate::heldRepeat(std::uint16_t keyCode) const {
    return held(keyCode) ? swallow() : pass();
}

GateVerdict KeyGate::holdForKeyboard(std::uint16_t keyCode) {
    hold(keyCode, Held::swallowedKey());
    return GateVerdict::holdForKeyboard();
}

std::optional<KeyGate::KeyboardWait> KeyGate::chordWait(const KeyInput& input,
                                                        const GateInputs& inputs) const {
    if (!inputs.keymap || !isReady(inputs)) {
        return std::nullopt;
    }
    const auto opener = moving(FocusMove::opensWindow);
    if (!opener) {
        return std::nullopt;
    }
    // Late or not, the chord is for the window coming: Mail has no use for it.
    for (const ChordAction action :
         {ChordAction::send, ChordAction::sendAndArchive, ChordAction::snippetPicker}) {
        if (inputs.keymap->chord(action).matches(input)) {
            return KeyboardWait{KeyboardWait::Until::chordWindow, action, *opener,
                                keyboardWaitDeadline(*opener)};
        }
    }
    return std::nullopt;
}

std::optional<KeyGate::KeyboardWait> KeyGate::closingWait(const KeyInput& input, const GateInputs& inputs) {
    if (!inputs.keymap || !isReady(inputs) || !Keymap::isUnmodified(input) || !isTextOrListKey(input)) {
        return std::nullopt;
    }
    const auto closes = [](Command command) { return spec(command).focusMove == FocusMove::closesWindow; };
    std::optional<Command> closer;
    if (running_ && closes(running_->command)) {
        closer = running_->command;
    } else if (settleTicket_ && closes(settleTicket_->command) && settling(inputs)) {
        closer = settleTicket_->command;
    }
    if (!closer) {
        return std::nullopt;
    }
    // Typed for the window the closing one gives the keyboard back to, which is not there yet.
    return KeyboardWait{KeyboardWait::Until::windowClosed, std::nullopt, *closer,
                        keyboardWaitDeadline(*closer)};
}

std::optional<Command> KeyGate::moving(FocusMove move) const {
    const auto moves = [move](Command command) { return spec(command).focusMove == move; };
    for (auto queued = queued_.rbegin(); queued != queued_.rend(); ++queued) {
        if (moves(queued->command)) {
            return queued->command;
        }
    }
    if (running_ && moves(running_->command)) {
        return running_->command;
    }
    if (settleTicket_ && settleDeadline_ && clock_() < *settleDeadline_ && moves(settleTicket_->command)) {
        return settleTicket_->command;
    }
    if (moved_ && clock_() < moved_->second && moves(moved_->first)) {
        return moved_->first;
    }
    return std::nullopt;
}

double KeyGate::keyboardWaitDeadline(Command mover) const {
    // While Commands are pending the keyboard is not moving yet: how long they take says nothing
    // of how long Mail takes to move it, which counts only once the last of them has ended.
    return clock_() + (hasPendingCommand() ? stalledCommandCap : settleCap(mover));
}

void KeyGate::restartKeyboardWait() {
    keysWentOn_ = false;
    if (keyboardWait_) {
        keyboardWait_->deadline = keyboardWaitDeadline(keyboardWait_->mover);
    }
}

bool KeyGate::keyboardArrived(const GateInputs& inputs) {
    if (!keyboardWait_) {
        return true;
    }
    const KeyboardWait wait = *keyboardWait_;
    if (clock_() < std::min(wait.deadline, wait.mailKeyDeadline.value_or(wait.deadline))) {
        if (hasPendingCommand()) {
            return false;
        }
        if (!waitIsOver(wait, inputs)) {
            return false;
        }
    } else if (hasPendingCommand()) {
        // They go on without the Commands they waited behind, which would hold them again.
        keysWentOn_ = true;
    }
    // The keyboard is there: the keys held, handed in again, are for where it is now.
    keyboardWait_.reset();
    if (wait.until == KeyboardWait::Until::pickDone || wait.until == KeyboardWait::Until::windowClosed) {
        return true;
    }
    moved_.reset();
    if (wait.until == KeyboardWait::Until::list) {
        searchedInto_.reset();
        // The list has it, and Mail is done moving it.
        settleDeadline_.reset();
        settleTicket_.reset();
    }
    return true;
}

bool KeyGate::waitIsOver(const KeyboardWait& wait, const GateInputs& inputs) {
    switch (wait.until) {
    case KeyboardWait::Until::chordWindow:
        return chordReady(wait, inputs);
    case KeyboardWait::Until::list:
        return focusContext(inputs) == CommandContext::messageList;
    case KeyboardWait::Until::pickDone:
        return !inputs.pickerActing;
    case KeyboardWait::Until::windowClosed:
        return !settling(inputs);
    }
    return true;
}

bool KeyGate::chordReady(const KeyboardWait& wait, const GateInputs& inputs) {
    if (settling(inputs)) {
        return false;
    }
    if (wait.chord != ChordAction::sendAndArchive || !spec(wait.mover).answersSelection()) {
        return true;
    }
    // Mail shows what a reply answers a moment after its window: until then the chord would only
    // send it. A window that cannot be sent at all is not the reply, which the wait cannot help.
    const auto facts = ask(inputs.sendAndArchiveWindow);
    return ComposeSend::shouldSendAndArchive(facts) || !ComposeSend::shouldSend(facts);
}

GateVerdict KeyGate::holdBehindPick(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs) {
    // Typed for where the pick leaves the keyboard: they wait, and are decided there in order. A key
    // after one that waits waits too, so that none overtakes it.
    if (!keyboardWait_) {
        if (!isReady(inputs) || !Keymap::isUnmodified(input) || !isTextOrListKey(input) ||
            !focusContext(inputs)) {
            return pass();
        }
        keyboardWait_ = KeyboardWait{KeyboardWait::Until::pickDone, std::nullopt, Command::moveTo,
                                     clock_() + stalledCommandCap};
    }
    return holdForKeyboard(keyCode);
}

GateVerdict KeyGate::holdText(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs) {
    if (isReady(inputs) && Keymap::isUnmodified(input) && isTextOrListKey(input) && focusContext(inputs)) {
        return swallowHolding(keyCode);
    }
    return pass();
}

GateVerdict KeyGate::repeatDown(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs) {
    const Held* heldAs = held(keyCode);
    if (!heldAs) {
        return pass();
    }
    if (heldAs->kind != Held::Kind::command) {
        return swallow();
    }
    const Command command = heldAs->command;
    // A repeat never queues: repeats arriving while the previous step still runs are dropped.
    if (isStale(inputs) || !repeats(command) || hasPendingCommand()) {
        return swallow();
    }
    // Not ready: Mail is not asked and nothing runs, but the key stays held for its key-up.
    if (!isReady(inputs)) {
        return swallow();
    }
    const auto ring = ringArrow(input);
    if (!ring) {
        if (!ConversationRouting::continues(command, candidate(input, inputs))) {
            return swallow();
        }
    } else {
        const bool sameMove =
            (command == Command::next && *ring > 0) || (command == Command::previous && *ring < 0);
        if (!selectKeys_ || !sameMove) {
            return swallow();
        }
    }
    if (settling(inputs)) {
        return swallow();
    }
    const auto context = focusContext(inputs);
    if (!context || !allows(*context, command)) {
        return swallow();
    }
    leftTheListTest(*context);
    if (ring && !selectKeys_) {
        // Select Mode just ended: the arrow is no ring move any more, and must not become a plain move.
        return swallow();
    }
    // The held Command repeats unchanged: no new routing, no filing shortcut, no start.
    auto step = SelectMode::step(command, selectKeys_);
    std::string keys = ring && step ? std::string(ringKeys(*ring)) : input.character;
    return issue(keyCode, command, *context, std::move(keys), std::move(step));
}

GateVerdict KeyGate::secondKey(const WaitingPrefix& prefix, std::uint16_t keyCode, const KeyInput& input,
                               const GateInputs& inputs) {
    if (input.character != Keymap::escape && !Keymap::typesText(input)) {
        return pass();
    }
    if (isStale(inputs) || !isReady(inputs) || !Keymap::isUnmodified(input) || barrierRunning() ||
        settling(inputs)) {
        return pass();
    }
    const auto context = focusContext(inputs);
    if (!context) {
        return pass();
    }
    if (barrierQueued()) {
        return swallowHolding(keyCode);
    }
    // Read in the keymap of the prefix key: a keymap change in between must not split a sequence.
    const EffectiveKeymap& keymap = *prefix.keymap;
    const auto found = keymap.commandAfterPrefix(prefix.key, input);
    if (!found) {
        // Escape cancels the prefix; an unknown second key is dropped rather than typed into Mail.
        return swallowHolding(keyCode);
    }
    auto quickFile =
        *found == Command::quickFile ? keymap.quickFileAfterPrefix(prefix.key, input) : std::nullopt;
    const Command command =
        allows(*context, *found) ? ConversationRouting::route(*found, inputs.messagesShown) : *found;
    return issue(keyCode, command, *context, prefix.key + " " + input.character, std::nullopt,
                 std::move(quickFile));
}

std::optional<GateVerdict> KeyGate::chordKey(std::uint16_t keyCode, const KeyInput& input,
                                             const GateInputs& inputs) {
    const LayoutFallback& layout = inputs.layout != nullptr ? *inputs.layout : LayoutFallback::none();
    for (const ChordAction action : chordActions) {
        if (!layout.isChord(inputs.keymap->chord(action), input)) {
            continue;
        }
        // A chord is never queued and never acts while Mail may still be moving focus.
        if (!isReady(inputs) || hasPendingCommand() || settling(inputs) ||
            !ask(inputs.mailOwnsKeyboardFocus)) {
            return pass();
        }
        switch (action) {
        case ChordAction::send:
            return sendKey(keyCode, inputs);
        case ChordAction::sendAndArchive:
            return sendAndArchiveKey(keyCode, inputs);
        case ChordAction::snippetPicker:
            return snippetKey(keyCode, inputs);
        case ChordAction::commandPalette:
            return paletteKey(keyCode, inputs);
        case ChordAction::unsubscribeAndBlock:
            return unsubscribeKey(keyCode, inputs);
        }
    }
    return std::nullopt;
}

GateVerdict KeyGate::sendKey(std::uint16_t keyCode, const GateInputs& inputs) {
    if (!ComposeSend::shouldSend(ask(inputs.composeWindow))) {
        return pass();
    }
    return issue(keyCode, Command::send, CommandContext::composeWindow,
                 inputs.keymap->chord(ChordAction::send).label());
}

GateVerdict KeyGate::sendAndArchiveKey(std::uint16_t keyCode, const GateInputs& inputs) {
    std::string keys = inputs.keymap->chord(ChordAction::sendAndArchive).label();
    const auto window = ask(inputs.sendAndArchiveWindow);
    if (ComposeSend::shouldSendAndArchive(window)) {
        return issue(keyCode, Command::sendAndArchive, CommandContext::composeWindow, std::move(keys));
    }
    // Not a reply or forward: the chord still sends.
    const auto facts = window ? window : ask(inputs.composeWindow);
    if (ComposeSend::shouldSend(facts)) {
        return issue(keyCode, Command::send, CommandContext::composeWindow, std::move(keys));
    }
    return pass();
}

GateVerdict KeyGate::snippetKey(std::uint16_t keyCode, const GateInputs& inputs) {
    if (!SnippetInsert::shouldOpenPicker(ask(inputs.snippetWindow))) {
        return pass();
    }
    hold(keyCode, Held::swallowedKey());
    return GateVerdict::openSnippetPicker();
}

GateVerdict KeyGate::paletteKey(std::uint16_t keyCode, const GateInputs& inputs) {
    const auto context = focusContext(inputs);
    if (!context) {
        return pass();
    }
    hold(keyCode, Held::swallowedKey());
    return GateVerdict::openPalette(*context);
}

GateVerdict KeyGate::unsubscribeKey(std::uint16_t keyCode, const GateInputs& inputs) {
    const auto context = focusContext(inputs);
    if (!context || !allows(*context, Command::unsubscribeAndBlock)) {
        return pass();
    }
    leftTheListTest(*context);
    return issue(keyCode, Command::unsubscribeAndBlock, *context,
                 inputs.keymap->chord(ChordAction::unsubscribeAndBlock).label());
}

std::optional<GateVerdict> KeyGate::selectModeKey(std::uint16_t keyCode, const KeyInput& input,
                                                  const GateInputs& inputs) {
    if (!input.modifiers.isEmpty()) {
        return std::nullopt;
    }
    const auto ring = ringArrow(input);
    const bool isEscape = input.character == Keymap::escape;
    const bool isReturn = input.character == returnCharacter;
    if (!ring && !isEscape && !isReturn) {
        return std::nullopt;
    }
    if (!isReady(inputs) || barrierRunning() || settling(inputs) ||
        focusContext(inputs) != CommandContext::messageList) {
        endSelectMode();
        return std::nullopt;
    }
    if (ring) {
        const Command command = *ring < 0 ? Command::previous : Command::next;
        return issue(keyCode, command, CommandContext::messageList, std::string(ringKeys(*ring)),
                     SelectModeStep::moveRing(*ring));
    }
    if (isEscape) {
        // The session lasts until its steps are done; only the keys close.
        closeSelectKeys();
        // Escape does not also run the Command the keymap binds to it.
        return inputs.keymap->isSpecialKey(input) ? swallowHolding(keyCode) : pass();
    }
    return issue(keyCode, Command::openMessage, CommandContext::messageList, "Return",
                 SelectModeStep::open());
}

GateVerdict KeyGate::specialKey(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs) {
    if (!isReady(inputs) || barrierRunning() || settling(inputs)) {
        return pass();
    }
    const auto context = focusContext(inputs);
    if (!context) {
        return pass();
    }
    const EffectiveKeymap& keymap = *inputs.keymap;
    const auto command = keymap.commandForSpecial(input, *context);
    if (!command) {
        return pass();
    }
    if (keymap.needsSeveralSelected(input, *context)) {
        const auto selected = ask(inputs.selectedMessageCount);
        if (!selected || *selected < 2) {
            return pass();
        }
    }
    return issue(keyCode, *command, *context, input.character == returnCharacter ? "Return" : "Escape");
}

GateVerdict KeyGate::unmappedKey(std::uint16_t keyCode, const KeyInput& input, const GateInputs& inputs) {
    if (!swallowsUnmappedKeys(inputs.keymap->base()) || !isReady(inputs) || !Keymap::isUnmodified(input)) {
        return pass();
    }
    if (input.character == " " || !Keymap::typesText(input) || barrierRunning()) {
        return pass();
    }
    if (settleDeadline_) {
        // Without asking about the focused window: that round trip is not worth an unbound key.
        if (clock_() < *settleDeadline_) {
            return pass();
        }
        settleDeadline_.reset();
        settleTicket_.reset();
    }
    if (!focusContext(inputs)) {
        return pass();
    }
    return swallowHolding(keyCode);
}

// Shared tests.

bool KeyGate::barrierRunning() const {
    return running_ && isBarrier(running_->command);
}

bool KeyGate::barrierQueued() const {
    return std::any_of(queued_.begin(), queued_.end(),
                       [](const QueuedCommand& entry) { return isBarrier(entry.command); });
}

bool KeyGate::settling(const GateInputs& inputs) {
    if (!settleDeadline_) {
        return false;
    }
    if (clock_() < *settleDeadline_ && !ask(inputs.focusedWindowChangedSinceCommand)) {
        return true;
    }
    settleDeadline_.reset();
    settleTicket_.reset();
    return false;
}

std::optional<CommandContext> KeyGate::focusContext(const GateInputs& inputs) {
    if (!ask(inputs.mailOwnsKeyboardFocus)) {
        return std::nullopt;
    }
    return CommandContextRules::classify(ask(inputs.focus));
}

void KeyGate::leftTheListTest(CommandContext context) {
    if (leftTheList(context)) {
        endSelectMode();
    }
}

// Tickets, the queue and held keys.

GateVerdict KeyGate::issue(std::uint16_t keyCode, Command command, CommandContext context, std::string keys,
                           std::optional<SelectModeStep> step, std::optional<QuickFile> quickFile) {
    if (hasPendingCommand() && queued_.size() >= maxQueued) {
        // Dropped, not delayed; its key-up is swallowed too.
        return swallowHolding(keyCode);
    }
    const bool isStep = step.has_value();
    const std::uint64_t session = isStep ? selectSession_ : 0;
    CommandTicket ticket =
        makeTicket(command, std::move(keys), std::move(step), session, std::move(quickFile));
    if (!isStep && selectKeys_ && !SelectMode::keepsMode(command)) {
        closeSelectKeys();
    }
    hold(keyCode, Held::commandKey(command));
    restartKeyboardWait();
    if (hasPendingCommand()) {
        queued_.push_back({command, context, ticket});
        return GateVerdict::enqueue(command, context, std::move(ticket));
    }
    running_ = ticket;
    return GateVerdict::execute(command, context, std::move(ticket));
}

CommandTicket KeyGate::makeTicket(Command command, std::string keys, std::optional<SelectModeStep> step,
                                  std::uint64_t session, std::optional<QuickFile> quickFile) {
    ++nextID_; // unsigned: wraps instead of overflowing
    return CommandTicket{nextID_,         command, cancellation_->epoch(), std::move(keys),
                         std::move(step), session, std::move(quickFile)};
}

void KeyGate::hold(std::uint16_t keyCode, Held heldAs) {
    const auto found = std::find_if(consumed_.begin(), consumed_.end(),
                                    [keyCode](const auto& entry) { return entry.first == keyCode; });
    if (found != consumed_.end()) {
        found->second = heldAs;
    } else {
        consumed_.emplace_back(keyCode, heldAs);
    }
}

void KeyGate::forget(std::uint16_t keyCode) {
    std::erase_if(consumed_, [keyCode](const auto& entry) { return entry.first == keyCode; });
}

const KeyGate::Held* KeyGate::held(std::uint16_t keyCode) const {
    const auto found = std::find_if(consumed_.begin(), consumed_.end(),
                                    [keyCode](const auto& entry) { return entry.first == keyCode; });
    return found == consumed_.end() ? nullptr : &found->second;
}

GateVerdict KeyGate::swallowHolding(std::uint16_t keyCode) {
    hold(keyCode, Held::swallowedKey());
    return swallow();
}

void KeyGate::dropBarriersFromQueue() {
    std::erase_if(queued_, [](const QueuedCommand& entry) { return isBarrier(entry.command); });
}

bool KeyGate::keyUp(std::uint16_t keyCode) {
    const bool wasConsumed = isConsumed(keyCode);
    forget(keyCode);
    return wasConsumed;
}

bool KeyGate::isConsumed(std::uint16_t keyCode) const {
    return held(keyCode) != nullptr;
}

std::optional<CommandTicket> KeyGate::begin(Command command, CommandContext, std::string keys) {
    const SelectModeReport report(*this);
    if (hasPendingCommand()) {
        return std::nullopt;
    }
    if (selectKeys_ && !SelectMode::keepsMode(command)) {
        closeSelectKeys();
    }
    running_ = makeTicket(command, std::move(keys), std::nullopt, 0, std::nullopt);
    restartKeyboardWait();
    return running_;
}

std::optional<QueuedCommand> KeyGate::next() {
    if (running_ || queued_.empty()) {
        return std::nullopt;
    }
    QueuedCommand entry = std::move(queued_.front());
    queued_.erase(queued_.begin());
    running_ = entry.ticket;
    restartKeyboardWait();
    return entry;
}

bool KeyGate::finish(const CommandTicket& ticket, bool succeeded) {
    if (running_ != ticket) {
        return false;
    }
    running_.reset();
    passUntilIdle_ = false;
    const bool windowChanged = std::exchange(windowChangedWhileRunning_, std::nullopt) == ticket;
    if (succeeded && spec(ticket.command).focusMove) {
        searchedInto_ = spec(ticket.command).focusMove == FocusMove::toSearchField
                            ? std::optional(ticket.command)
                            : std::nullopt;
        const double deadline = clock_() + settleCap(ticket.command);
        // A window that changed while the Command ran shows that Mail is done moving the keyboard.
        settleDeadline_ = windowChanged ? std::nullopt : std::optional(deadline);
        settleTicket_ = windowChanged ? std::nullopt : std::optional(ticket);
        moved_ = {ticket.command, deadline};
    }
    restartKeyboardWait();
    return true;
}

bool KeyGate::finish(const CommandTicket& ticket, bool succeeded, const SelectModeUpdate& update) {
    if (!finish(ticket, succeeded)) {
        return false;
    }
    if (isCurrent(ticket)) {
        const SelectModeReport report(*this);
        if (const auto* on = std::get_if<SelectModeUpdate::On>(&update.value)) {
            selectSessions_[ticket.selectModeSession] = on->state;
        } else {
            endSession(ticket.selectModeSession);
        }
        forgetIdleSessions();
    }
    return true;
}

bool KeyGate::isSettling(const CommandTicket& after) const {
    return settleTicket_ == after && settleDeadline_ && clock_() < *settleDeadline_;
}

void KeyGate::noteFocusedWindowChanged(const CommandTicket& after) {
    if (running_ == after) {
        windowChangedWhileRunning_ = after;
    }
    if (settleTicket_ == after) {
        settleDeadline_.reset();
        settleTicket_.reset();
    }
}

std::optional<PendingPrefix> KeyGate::pendingPrefix() const {
    if (!prefix_ || !(clock_() < prefix_->deadline)) {
        return std::nullopt;
    }
    return PendingPrefix{prefix_->key, prefix_->deadline, prefix_->timeout};
}

// Select Mode sessions.

std::optional<SelectMode> KeyGate::selectMode() const {
    return selectModeView().state;
}

std::optional<SelectMode> KeyGate::selectModeState(const CommandTicket& ticket) const {
    if (!ticket.selectModeStep) {
        return std::nullopt;
    }
    const auto found = selectSessions_.find(ticket.selectModeSession);
    return found == selectSessions_.end() ? std::nullopt : found->second;
}

bool KeyGate::isCurrent(const CommandTicket& ticket) const {
    return ticket.selectModeStep && selectSessions_.contains(ticket.selectModeSession);
}

KeyGate::SelectModeView KeyGate::selectModeView() const {
    if (!selectKeys_) {
        return {};
    }
    const auto found = selectSessions_.find(selectSession_);
    return {true, found == selectSessions_.end() ? std::nullopt : found->second};
}

KeyGate::SelectModeReport::SelectModeReport(KeyGate& gate)
    : gate_(gate),
      before_(gate.openSelectModeReports_++ == 0 ? std::optional(gate.selectModeView()) : std::nullopt),
      exceptions_(std::uncaught_exceptions()) {}

KeyGate::SelectModeReport::~SelectModeReport() noexcept(false) {
    --gate_.openSelectModeReports_;
    if (before_ && std::uncaught_exceptions() == exceptions_ && gate_.onSelectModeChange_ &&
        gate_.selectModeView() != *before_) {
        // A copy: the observer may replace itself.
        const auto observer = gate_.onSelectModeChange_;
        observer();
    }
}

void KeyGate::startSelectMode() {
    forgetIdleSessions();
    ++selectSession_; // unsigned: wraps instead of overflowing
    selectKeys_ = true;
    selectSessions_[selectSession_] = std::nullopt;
}

void KeyGate::closeSelectKeys() {
    selectKeys_ = false;
}

void KeyGate::endSelectMode() {
    const SelectModeReport report(*this);
    endSelectModeQuietly();
}

void KeyGate::endSelectModeQuietly() {
    selectKeys_ = false;
    selectSessions_.clear();
    ++selectSession_; // so that no earlier session is current any more
    std::erase_if(queued_,
                  [](const QueuedCommand& entry) { return entry.ticket.selectModeStep.has_value(); });
}

void KeyGate::endSession(std::uint64_t session) {
    if (session == selectSession_) {
        endSelectModeQuietly();
        return;
    }
    selectSessions_.erase(session);
    std::erase_if(queued_,
                  [session](const QueuedCommand& entry) { return hasStepOf(entry.ticket, session); });
}

void KeyGate::forgetIdleSessions() {
    std::erase_if(selectSessions_, [this](const auto& entry) {
        const std::uint64_t session = entry.first;
        const bool isOpen = selectKeys_ && session == selectSession_;
        const bool isRunning = running_ && hasStepOf(*running_, session);
        const bool isQueued =
            std::any_of(queued_.begin(), queued_.end(),
                        [session](const QueuedCommand& queued) { return hasStepOf(queued.ticket, session); });
        return !isOpen && !isRunning && !isQueued;
    });
}

bool KeyGate::leftTheList(CommandContext context) const {
    return context != CommandContext::messageList && selectMode().has_value();
}

// Resets.

void KeyGate::reset() {
    const SelectModeReport report(*this);
    endSelectMode();
    consumed_.clear();
    prefix_.reset();
    running_.reset();
    queued_.clear();
    passUntilIdle_ = false;
    settleDeadline_.reset();
    settleTicket_.reset();
    windowChangedWhileRunning_.reset();
    keyboardWait_.reset();
    keysWentOn_ = false;
    moved_.reset();
    searchedInto_.reset();
    cancellation_->advance();
}

void KeyGate::resetKeys() {
    consumed_.clear();
    prefix_.reset();
}

// Static tests.

std::optional<CommandContext>
KeyGate::contextForQueued(bool mailIsFrontmost, const std::function<bool()>& mailOwnsKeyboardFocus,
                          const std::function<std::optional<FocusSnapshot>()>& focus) {
    if (!mailIsFrontmost || !ask(mailOwnsKeyboardFocus)) {
        return std::nullopt;
    }
    return CommandContextRules::classify(ask(focus));
}

double KeyGate::settleCap(Command command) {
    return spec(command).focusMove == FocusMove::toSearchField ? 1.0 : 5.0;
}

bool KeyGate::isBarrier(Command command) {
    const CommandSpec& commandSpec = spec(command);
    return commandSpec.focusMove || commandSpec.route == CommandRoute::mailboxPicker ||
           commandSpec.route == CommandRoute::snoozePicker || command == Command::showHelp;
}

const std::set<char32_t>& KeyGate::listKeyScalars() {
    static const std::set<char32_t> scalars{
        0x1C,   0x1D,   0x1E,   0x1F,           // arrows as control characters
        0x0D,   0x03,   0x08,   0x7F,           // Return, Enter, Backspace, Delete
        0x09,   0x19,   0x0B,   0x0C,           // Tab, Back Tab, Page Up, Page Down
        0x01,   0x04,                           // Home, End
        0xF700, 0xF701, 0xF702, 0xF703,         // arrow function keys
        0xF728, 0xF729, 0xF72B, 0xF72C, 0xF72D, // Forward Delete, Home, End, Page Up, Page Down
    };
    return scalars;
}

bool KeyGate::isListKey(const KeyInput& input) {
    const auto scalar = singleScalar(input.character);
    return scalar && listKeyScalars().contains(*scalar);
}

} // namespace kestrova
