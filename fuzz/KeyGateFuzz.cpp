// Plays random key-downs, key-ups, repeats, finishes, resets, clock moves and changes of every
// GateInputs answer through the key gate, and checks after every step what must always hold.

#include "FuzzCheck.hpp"
#include "core/gate/KeyGate.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <fuzzer/FuzzedDataProvider.h>
#include <map>
#include <tuple>
#include <vector>

namespace kestrova::fuzz {
namespace {

// Turns the fuzzer's bytes into a sequence of steps against one KeyGate and compares the gate with
// a small model kept beside it. Run owns the gate, the GateInputs it is given and the Mail whose
// answers those inputs call back into; its step method draws one action at a time. Key-downs
// record in down_ what the gate decided, and key-ups are checked against that record. Tickets from
// key-downs and from the queue are collected so that later steps can finish them in any order.
struct Key {
    std::uint16_t code;
    const char* character;
};

// Keymap keys, prefixes, digits, the arrows, Return, Escape, space and a key that types nothing.
constexpr std::array keys{
    Key{38, "j"},
    Key{40, "k"},
    Key{14, "e"},
    Key{5, "g"},
    Key{7, "x"},
    Key{1, "s"},
    Key{6, "z"},
    Key{34, "i"},
    Key{8, "c"},
    Key{15, "r"},
    Key{0, "a"},
    Key{45, "n"},
    Key{46, "m"},
    Key{44, "/"},
    Key{41, ";"},
    Key{32, "u"},
    Key{18, "1"},
    Key{28, "8"},
    Key{42, "#"},
    Key{12, "q"},
    Key{11, "b"},
    Key{49, " "},
    Key{36, "\r"},
    Key{53, "\x1B"},
    Key{125, "\xEF\x9C\x81"},
    Key{126, "\xEF\x9C\x80"},
    Key{124, "\x1F"},
    Key{123, "\x1E"},
    Key{122, ""},
};

// Only the role and the identifier vary; the window around the focused element is the same
// standard window with a message list each time.
FocusSnapshot inViewer(std::string role, std::optional<std::string> identifier) {
    FocusSnapshot snapshot;
    snapshot.role = std::move(role);
    snapshot.identifier = std::move(identifier);
    snapshot.ancestorWalkReachedWindow = true;
    snapshot.windowRole = "AXWindow";
    snapshot.windowSubrole = "AXStandardWindow";
    snapshot.windowHasMessageList = true;
    return snapshot;
}

// Mail::focus indexes this array, so a run begins at the message list; the last entry stands for a
// focus that could not be given.
const std::array<std::optional<FocusSnapshot>, 4> focuses{
    inViewer("AXTable", "Mail.messageList"), inViewer("AXWebArea", std::nullopt),
    inViewer("AXTextField", std::nullopt), std::nullopt};

// Only isTied differs between the compose windows a run can show.
ComposeWindowFacts composeWindow(bool tied) {
    ComposeWindowFacts facts;
    facts.windowRole = "AXWindow";
    facts.windowSubrole = "AXStandardWindow";
    facts.sendItemEnabled = true;
    facts.isTied = tied;
    facts.hasSubjectField = true;
    facts.editableBodies = 1;
    facts.focusInMessage = true;
    return facts;
}

/// The fake Mail behind GateInputs: answers that the steps change, and whether any was asked.
struct Mail {
    // Set by any answer and cleared by Run::keyDown just before each press, so it tells whether
    // that one press asked Mail.
    bool asked = false;
    bool ownsFocus = true;
    std::size_t focus = 0;
    bool windowChanged = false;
    std::optional<ComposeWindowFacts> compose{};
    std::optional<int> messagesShown{};
    std::optional<int> selectedCount{};

    // Each query connected below goes through here; one that returned its value directly would
    // escape the check that Mail is left alone.
    template <typename T> T answer(T value) {
        asked = true;
        return value;
    }

    // The lambdas keep this object's address and read its fields when called, so later changes
    // show without connecting again, but the Mail must stay in place for as long as the inputs, or
    // a copy of them, are used.
    void connect(GateInputs& inputs) {
        inputs.mailOwnsKeyboardFocus = [this] { return answer(ownsFocus); };
        inputs.focusedWindowChangedSinceCommand = [this] { return answer(windowChanged); };
        inputs.focus = [this] { return answer(focuses[focus]); };
        inputs.composeWindow = [this] { return answer(compose); };
        inputs.sendAndArchiveWindow = [this] { return answer(compose); };
        inputs.snippetWindow = [this] { return answer(compose); };
        inputs.messagesShown = [this] { return answer(messagesShown); };
        inputs.selectedMessageCount = [this] { return answer(selectedCount); };
    }
};

// The upper bound is inclusive, hence the minus one; an enum without cases would wrap it round.
template <typename Enum> Enum pickCase(FuzzedDataProvider& data) {
    return allCases<Enum>()[data.ConsumeIntegralInRange<std::size_t>(0, caseCount<Enum>() - 1)];
}

/// Each base keymap with each reply and send choice, built once: building one costs more than a run.
std::shared_ptr<const EffectiveKeymap> keymap(FuzzedDataProvider& data) {
    static std::map<std::tuple<BaseKeymap, ReplyKey, SendKey>, std::shared_ptr<const EffectiveKeymap>> built;
    // Braces fix the order of the three draws from left to right, so a saved input picks the same
    // keymap again.
    const auto choice =
        std::tuple{pickCase<BaseKeymap>(data), pickCase<ReplyKey>(data), pickCase<SendKey>(data)};
    // A choice not seen before gets a null entry here, which the reference then fills in place.
    auto& keymap = built[choice];
    if (!keymap) {
        keymap = std::make_shared<const EffectiveKeymap>(std::get<0>(choice), KeyOverrides::none(),
                                                         std::get<1>(choice), std::get<2>(choice),
                                                         std::vector<QuickFile>{});
    }
    return keymap;
}

void changeInputs(FuzzedDataProvider& data, GateInputs& inputs, Mail& mail) {
    switch (data.ConsumeIntegralInRange(0, 14)) {
    case 0:
        inputs.isEnabled = !inputs.isEnabled;
        break;
    case 1:
        inputs.mailIsFrontmost = !inputs.mailIsFrontmost;
        break;
    case 2:
        inputs.secureInputActive = !inputs.secureInputActive;
        break;
    case 3:
        inputs.pickerPresented = !inputs.pickerPresented;
        break;
    case 4:
        inputs.pickerActing = !inputs.pickerActing;
        break;
    case 5:
        inputs.helpVisible = !inputs.helpVisible;
        break;
    case 6:
        inputs.voiceOverRunning = !inputs.voiceOverRunning;
        break;
    case 7:
        // Thousandths: a draw of 1500 gives 1.5.
        inputs.slowKeysDelay = data.ConsumeIntegralInRange(0, 2000) / 1000.0;
        break;
    case 8: {
        // A draw of -1 means the age is unknown, while 0 is a real age of zero; 250 gives 0.25.
        const int age = data.ConsumeIntegralInRange(-1, 400);
        inputs.eventAge = age < 0 ? std::nullopt : std::optional<double>(age / 1000.0);
        break;
    }
    case 9:
        inputs.keymap = keymap(data);
        break;
    case 10:
        mail.ownsFocus = !mail.ownsFocus;
        break;
    case 11:
        mail.focus = data.ConsumeIntegralInRange<std::size_t>(0, focuses.size() - 1);
        break;
    case 12:
        mail.windowChanged = !mail.windowChanged;
        break;
    case 13: {
        // 0 is no compose window, 1 an untied one and 2 a tied one.
        const int kind = data.ConsumeIntegralInRange(0, 2);
        mail.compose = kind == 0 ? std::nullopt : std::optional(composeWindow(kind == 2));
        break;
    }
    default: {
        const int shown = data.ConsumeIntegralInRange(-1, 3);
        mail.messagesShown = shown < 0 ? std::nullopt : std::optional(shown);
        // Both counts move together: -1 makes both unknown, and 0 to 3 makes them equal.
        mail.selectedCount = mail.messagesShown;
        break;
    }
    }
}

// Whether the verdict keeps the key-down from Mail. Dismissing the help carries its own answer;
// any other kind except PassThrough counts as consumed, including one added later.
bool consumes(const GateVerdict& verdict) {
    if (const auto* dismiss = std::get_if<GateVerdict::DismissHelp>(&verdict.value)) {
        return dismiss->consume;
    }
    return !std::holds_alternative<GateVerdict::PassThrough>(verdict.value);
}

class Run {
public:
    // The keymap draws its bytes before the first step. The keys start enabled with Mail in front,
    // so presses can reach the keymap without a lucky change of inputs first.
    explicit Run(FuzzedDataProvider& data) : data_(data) {
        inputs_.isEnabled = true;
        inputs_.mailIsFrontmost = true;
        inputs_.eventAge = 0.01;
        inputs_.keymap = keymap(data);
        mail_.connect(inputs_);
    }

    void step() {
        switch (data_.ConsumeIntegralInRange(0, 9)) {
        case 0:
        case 1:
            keyDown(false);
            break;
        case 2:
            keyDown(true);
            break;
        case 3:
            keyUp();
            break;
        case 4:
            finish();
            break;
        case 5:
            remember(gate_.next());
            break;
        case 6:
            reset();
            break;
        case 7:
            gate_.resetKeys();
            // The record is emptied with the gate's keys, so a key-up for an earlier press is no
            // longer held to its old verdict.
            down_.clear();
            break;
        case 8:
            // The gate's clock moves only here and never backwards, by 0 to 3 in steps of a
            // thousandth.
            now_ += data_.ConsumeIntegralInRange(0, 3000) / 1000.0;
            break;
        default:
            changeInputs(data_, inputs_, mail_);
            break;
        }
        require(gate_.queuedCount() <= KeyGate::maxQueued, "more than three Commands queued");
    }

private:
    FuzzedDataProvider& data_;
    double now_ = 100;
    // The clock lambda captures this, so a Run must not be copied or moved: the gate would go on
    // reading the old object's now_.
    KeyGate gate_{[this] { return now_; }};
    GateInputs inputs_{};
    Mail mail_{};
    /// Keys held down, with whether their key-down was consumed.
    std::map<std::uint16_t, bool> down_{};
    // Tickets are never removed, not even by a finish or a reset, so the gate is also given
    // tickets that are already finished or out of date.
    std::vector<CommandTicket> tickets_{};

    const Key& pickKey() { return keys[data_.ConsumeIntegralInRange<std::size_t>(0, keys.size() - 1)]; }

    Modifiers pickModifiers() {
        // Half the presses carry no modifier, so the keymap keys are reached often.
        if (data_.ConsumeBool()) {
            return {};
        }
        // The mask keeps the low six bits: 0xC1 becomes 0x01.
        return Modifiers(static_cast<std::uint8_t>(data_.ConsumeIntegral<std::uint8_t>() & 0x3F));
    }

    void keyDown(bool isRepeat) {
        const Key& key = pickKey();
        const KeyInput input{key.character, pickModifiers(), isRepeat};
        // Read before the press, because a repeat must leave this answer as it was, even for a key
        // that was never pressed.
        const bool wasConsumed = gate_.isConsumed(key.code);
        mail_.asked = false;
        const GateVerdict verdict = gate_.keyDown(key.code, input, inputs_);
        if (!inputs_.mailIsFrontmost || !inputs_.isEnabled) {
            require(!mail_.asked, "Mail asked while it is not in front or the keys are off");
        }
        if (const CommandTicket* ticket = verdict.ticket()) {
            tickets_.push_back(*ticket);
        }
        if (isRepeat) {
            require(gate_.isConsumed(key.code) == wasConsumed, "a repeat changed whether its key is held");
        } else {
            require(gate_.isConsumed(key.code) == consumes(verdict),
                    "a key-down held apart from its verdict");
            // A second press without a key-up overwrites the first, so the latest verdict is the
            // one its key-up must match.
            down_[key.code] = consumes(verdict);
        }
    }

    // If key 38 was consumed on its way down, down_ holds true and the gate must swallow its
    // key-up. A key with no record is still released, but the result goes unchecked; erasing the
    // record puts a second key-up in that case.
    void keyUp() {
        const Key& key = pickKey();
        const auto pressed = down_.find(key.code);
        const bool swallowed = gate_.keyUp(key.code);
        if (pressed != down_.end()) {
            require(swallowed == pressed->second, "a key-up unpaired from its key-down");
            down_.erase(pressed);
        }
    }

    void finish() {
        if (tickets_.empty()) {
            return;
        }
        const CommandTicket& ticket =
            tickets_[data_.ConsumeIntegralInRange<std::size_t>(0, tickets_.size() - 1)];
        // Drawn even when the focused window change below does not use it, so the draws come in
        // the same order for each outcome.
        const bool succeeded = data_.ConsumeBool();
        switch (data_.ConsumeIntegralInRange(0, 3)) {
        case 3:
            // Mail's focused window changed while the Command ran or settled.
            gate_.noteFocusedWindowChanged(ticket);
            break;
        case 0:
            gate_.finish(ticket, succeeded);
            break;
        case 1:
            gate_.finish(ticket, succeeded, SelectModeUpdate::off());
            break;
        default: {
            // The ring stays from 0 to 20, below the 21 passed as the last field.
            const int ring = data_.ConsumeIntegralInRange(0, 20);
            gate_.finish(ticket, succeeded, SelectModeUpdate::on(SelectMode{ring, std::nullopt, {ring}, 21}));
            break;
        }
        }
    }

    void remember(const std::optional<QueuedCommand>& started) {
        if (started) {
            tickets_.push_back(started->ticket);
        }
    }

    // Besides clearing the gate, tries a chord at once to show that no earlier state still holds
    // keys.
    void reset() {
        gate_.reset();
        down_.clear();
        // An ordinary ⌘-chord passes once nothing is left over.
        GateInputs probe = inputs_;
        // The help and the picker are switched off in the copy alone, since they are inputs that a
        // gate reset does not change; the other inputs stay as the steps left them.
        probe.helpVisible = false;
        probe.pickerPresented = false;
        probe.pickerActing = false;
        const KeyInput chord{"b", Modifiers::command, false};
        require(std::holds_alternative<GateVerdict::PassThrough>(gate_.keyDown(11, chord, probe).value),
                "a command chord was held after reset");
        // Releases the probe's key as well, so that it leaves no press behind that down_ does not
        // know of.
        require(!gate_.keyUp(11), "a passed chord's key-up was swallowed");
    }
};

} // namespace
} // namespace kestrova::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    kestrova::fuzz::Run run(data);
    // Each step draws at least one byte to choose its action, so the loop ends. If the bytes run
    // out within a step, its remaining draws give the lowest value of their range.
    while (data.remaining_bytes() > 0) {
        run.step();
    }
    return 0;
}
