#include "ui/desktop/KeyTour.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/gate/KeyGate.hpp"
#include "core/reports/CommandLogEntry.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"
#include "platform/keyboard/MacKeyCodes.hpp"
#include "ui/panels/KeyEventTranslation.hpp"
#include "ui/panels/KeyPanel.hpp"
#include "ui/panels/QtKeys.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <iostream>
#include <sstream>

namespace kestrova::ui {

namespace {

constexpr int pollMilliseconds = 25;
/// How long the engine may take to start and check Mail before the tour gives up.
constexpr int readyTicks = 30'000 / pollMilliseconds;
/// How long a key that runs no Command is watched for one before it counts as passed or swallowed.
constexpr int quietTicks = 1'500 / pollMilliseconds;
/// The longest a running Command is waited for.
constexpr int commandTicks = 15'000 / pollMilliseconds;

/// What a US keyboard types with Shift held, besides the capitals.
constexpr std::string_view shiftedSymbols = "~!@#$%^&*()_+{}|:\"<>?";

/// A name a tour gives a special key; what the key types is the panels' own (`QtKeys`).
struct NamedKey {
    std::string_view name;
    Qt::Key qtKey;
};

constexpr std::array<NamedKey, 12> namedKeys{{
    {"esc", Qt::Key_Escape},
    {"escape", Qt::Key_Escape},
    {"return", Qt::Key_Return},
    {"enter", Qt::Key_Return},
    {"space", Qt::Key_Space},
    {"tab", Qt::Key_Tab},
    {"up", Qt::Key_Up},
    {"down", Qt::Key_Down},
    {"left", Qt::Key_Left},
    {"right", Qt::Key_Right},
    {"delete", Qt::Key_Backspace},
    {"backspace", Qt::Key_Backspace},
}};

/// What a named key types into a text field.
std::string namedText(const NamedKey& named) {
    const QtKeys::SpecialKey* special = QtKeys::specialKey(named.qtKey);
    return special != nullptr ? std::string(special->text()) : std::string();
}

std::string lowered(std::string_view word) {
    std::string lower(word);
    std::ranges::transform(lower, lower.begin(), [](char character) {
        return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
    });
    return lower;
}

/// The names a key may be given, as a person reads them in a refusal.
std::string keyNames() {
    std::string names;
    for (const NamedKey& key : namedKeys) {
        names += names.empty() ? "" : ", ";
        names += key.name;
    }
    return names;
}

const NamedKey* namedKey(std::string_view word) {
    const std::string lower = lowered(word);
    const auto found = std::ranges::find(namedKeys, std::string_view(lower), &NamedKey::name);
    return found == namedKeys.end() ? nullptr : &*found;
}

bool isUpper(char character) {
    return character >= 'A' && character <= 'Z';
}

/// The key that types one printable ASCII character, Shift held where a US keyboard needs it.
TourKey characterKey(char character) {
    const bool shifted = isUpper(character) || shiftedSymbols.find(character) != std::string_view::npos;
    // Qt names a letter key by its capital.
    const char key =
        character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
    return {std::string(1, character), key, shifted ? Qt::ShiftModifier : Qt::NoModifier,
            std::string(1, character)};
}

/// The character a key types, to be found on the layout: a printable one's own, a letter's after ⌘
/// in lower case; nothing for a named key.
std::optional<std::string> layoutCharacter(const TourKey& key) {
    if (key.modifiers.testFlag(Qt::ControlModifier)) {
        if (key.qtKey >= Qt::Key_A && key.qtKey <= Qt::Key_Z) {
            return std::string(1, static_cast<char>('a' + (key.qtKey - Qt::Key_A)));
        }
        return key.qtKey > Qt::Key_Space && key.qtKey <= Qt::Key_AsciiTilde
                   ? std::optional(std::string(1, static_cast<char>(key.qtKey)))
                   : std::nullopt;
    }
    return key.text.size() == 1 && key.text[0] > ' ' && key.text[0] <= '~' ? std::optional(key.text)
                                                                           : std::nullopt;
}

/// The event of one press or release of `key` as the window system gives it on `layout`: a
/// character's physical key (its scan code) with the Shift or AltGr the layout needs for it, else,
/// for a named key or a character the layout lacks, Qt's key alone.
QKeyEvent keyEvent(QEvent::Type type, const TourKey& key, const LayoutFallback& layout) {
    const QString text = QString::fromStdString(key.text);
    const std::optional<std::string> character = layoutCharacter(key);
    const KeyReach reach = character ? layout.reach(*character) : KeyReach::unreachable();
    const Keystroke* keystroke = reach.asTyped() != nullptr    ? &reach.asTyped()->keystroke
                                 : reach.asOption() != nullptr ? &reach.asOption()->keystroke
                                                               : nullptr;
    const auto evdev = keystroke != nullptr
                           ? platform::MacKeyCodes::evdevCode(keystroke->keyCode,
                                                              layout.scan().keyboard == KeyboardKind::iso)
                           : std::nullopt;
    if (!evdev) {
        return QKeyEvent(type, key.qtKey, key.modifiers, text);
    }
    // Shift is what the layout needs for the character, and after ⌘ also what the shortcut holds.
    Qt::KeyboardModifiers modifiers = key.modifiers;
    const bool shortcutShift =
        modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier);
    modifiers.setFlag(Qt::ShiftModifier, shortcutShift || keystroke->modifiers.contains(Modifiers::shift));
    const quint32 nativeModifiers = reach.asOption() != nullptr ? levelThreeModifierMask : 0;
    return QKeyEvent(type, key.qtKey, modifiers, *evdev + xkbKeyCodeOffset, 0, nativeModifiers, text);
}

/// Whether the open picker shows its rows and has the keyboard: Mail's content is in, and what a
/// person types next reaches the picker rather than Mail, whose window keeps the keyboard until the
/// panel's activation arrives.
bool pickerTakesKeys() {
    const auto* panel = dynamic_cast<KeyPanel*>(QApplication::activeWindow());
    const auto* list = panel != nullptr && panel->isVisible() ? panel->findChild<QListView*>() : nullptr;
    return list != nullptr && list->model() != nullptr && list->model()->rowCount() > 0 &&
           QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == panel;
}

/// Whether a picker closes on the key, carrying out its choice or not.
bool closesPicker(const TourKey& key) {
    return key.modifiers == Qt::NoModifier && (key.qtKey == Qt::Key_Return || key.qtKey == Qt::Key_Escape);
}

using WordKeys = std::variant<std::vector<TourKey>, std::string>;

/// A modifier a word may start with, written as its sign or as a word.
struct HeldModifier {
    std::string_view sign;
    std::string_view word;
    std::string_view name;
    Qt::KeyboardModifier qt;
};

// In the order shortcuts are written: "⇧⌘K".
constexpr std::array<HeldModifier, 2> heldModifiers{{
    {"⇧", "shift+", "Shift", Qt::ShiftModifier},
    {"⌘", "cmd+", "Command", Qt::ControlModifier},
}};

/// The key a shortcut names after its modifiers, or why there is none.
WordKeys shortcutKey(std::string_view rest, Qt::KeyboardModifiers held) {
    std::string signs;
    for (const HeldModifier& modifier : heldModifiers) {
        signs += held.testFlag(modifier.qt) ? modifier.sign : "";
    }
    if (!held.testFlag(Qt::ControlModifier)) {
        return std::string("⇧ and shift+ hold Shift in a shortcut with ⌘ (⇧⌘k); a capital or a shifted "
                           "character is typed as a word of its own");
    }
    // With Command held, a key types nothing.
    if (const NamedKey* named = namedKey(rest)) {
        return std::vector<TourKey>{{signs + std::string(named->name), named->qtKey, held, {}}};
    }
    if (rest.size() != 1 || rest.front() <= ' ' || rest.front() > '~') {
        return "⌘ holds Command for one key: a character or one of " + keyNames();
    }
    // A letter names its key, as shortcuts write it ("⌘K"): Shift only where it is written.
    const std::string letter = lowered(rest);
    const TourKey key = characterKey(letter.front());
    return std::vector<TourKey>{{signs + key.label, key.qtKey, key.modifiers | held, {}}};
}

struct LeadingModifier {
    const HeldModifier* modifier;
    /// As the word writes it.
    std::string_view written;
};

/// The modifier `rest` starts with, if any.
std::optional<LeadingModifier> leadingModifier(std::string_view rest) {
    for (const HeldModifier& modifier : heldModifiers) {
        for (const std::string_view prefix : {modifier.sign, modifier.word}) {
            if (rest.size() >= prefix.size() && lowered(rest.substr(0, prefix.size())) == prefix) {
                return LeadingModifier{&modifier, rest.substr(0, prefix.size())};
            }
        }
    }
    return std::nullopt;
}

/// The keys of one word, or why it names none.
WordKeys wordKeys(std::string_view word) {
    Qt::KeyboardModifiers held;
    std::string_view rest = word;
    while (const std::optional<LeadingModifier> leading = leadingModifier(rest)) {
        if (rest.size() == leading->written.size()) {
            const std::string prefix = lowered(leading->written);
            return fmt::format("{} holds {} for the key that follows it in the same word ({}k)", prefix,
                               leading->modifier->name, prefix);
        }
        held |= leading->modifier->qt;
        rest.remove_prefix(leading->written.size());
    }
    if (held != Qt::NoModifier) {
        return shortcutKey(rest, held);
    }
    if (const NamedKey* named = namedKey(word)) {
        return std::vector<TourKey>{
            {std::string(named->name), named->qtKey, Qt::NoModifier, namedText(*named)}};
    }
    if (std::ranges::any_of(word, [](char character) { return character <= ' ' || character > '~'; })) {
        return std::string("only ASCII characters, ⌘ and named keys can be typed");
    }
    if (word.size() > 1 && word.find('+') != std::string_view::npos) {
        return std::string("only ⌘ (cmd+) and ⇧ (shift+) hold a modifier");
    }
    if (word.size() > 1 && std::ranges::any_of(word, isUpper)) {
        return "no key has this name; the named keys are " + keyNames() +
               ", and a capital is typed as a word of its own";
    }
    std::vector<TourKey> keys;
    for (const char character : word) {
        keys.push_back(characterKey(character));
    }
    return keys;
}

} // namespace

std::variant<std::vector<TourKey>, TourKeys::Refusal> TourKeys::parse(std::string_view text) {
    std::vector<TourKey> keys;
    std::istringstream words{std::string(text)};
    for (std::string word; words >> word;) {
        WordKeys typed = wordKeys(word);
        if (auto* reason = std::get_if<std::string>(&typed)) {
            return Refusal{word, std::move(*reason)};
        }
        const auto& typedKeys = std::get<std::vector<TourKey>>(typed);
        keys.insert(keys.end(), typedKeys.begin(), typedKeys.end());
    }
    if (keys.empty()) {
        return Refusal{std::string(text), "there are no keys to type"};
    }
    return keys;
}

/// Stands between the engine and the application, hearing every outcome on its way.
struct KeyTour::Outcomes final : MailEngineDelegate {
    explicit Outcomes(std::shared_ptr<MailEngineDelegate> application)
        : application(std::move(application)) {}

    void engineDidCarryOut(MailEngine& engine, const CommandOutcome& outcome) override {
        application->engineDidCarryOut(engine, outcome);
        heard.push_back(outcome);
    }
    void engineDidDeactivate(MailEngine& engine) override { application->engineDidDeactivate(engine); }
    bool engineIsHelpVisible(MailEngine& engine) override { return application->engineIsHelpVisible(engine); }
    void engineHelpTookKey(MailEngine& engine, std::uint16_t keyCode, bool reachesMail) override {
        application->engineHelpTookKey(engine, keyCode, reachesMail);
    }
    void engineDidFinishSelfCheck(MailEngine& engine, const SelfCheckReport& report) override {
        application->engineDidFinishSelfCheck(engine, report);
    }
    void engineCopyMessageLink(MailEngine& engine,
                               std::function<void(std::optional<MessageLinkCopy>)> completion) override {
        application->engineCopyMessageLink(engine, std::move(completion));
    }
    void enginePrefixDidChange(MailEngine& engine, const std::optional<PrefixReport>& report) override {
        application->enginePrefixDidChange(engine, report);
    }
    void engineSelectModeRingDidChange(MailEngine& engine,
                                       const std::optional<platform::AXRect>& frame) override {
        application->engineSelectModeRingDidChange(engine, frame);
    }
    void engineConfirm(MailEngine& engine, const UnsubscribeBlock::Confirmation& confirmation,
                       std::function<void(bool)> completion) override {
        application->engineConfirm(engine, confirmation, std::move(completion));
    }

    std::shared_ptr<MailEngineDelegate> application;
    std::vector<CommandOutcome> heard;
};

KeyTour::KeyTour(DesktopProgram& program, std::vector<TourKey> keys, std::ostream& out,
                 std::function<void(int)> done)
    : program_(program), keys_(std::move(keys)), out_(out), done_(std::move(done)) {
    timer_.setInterval(pollMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

KeyTour::~KeyTour() {
    if (outcomes_) {
        program_.engine().setDelegate(outcomes_->application);
    }
}

void KeyTour::start() {
    timer_.start();
}

namespace {

bool quieted = false;
QtMessageHandler otherHandler = nullptr;

void dropOffscreenWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    if (otherHandler != nullptr) {
        otherHandler(type, context, message);
    } else {
        std::cerr << qFormatLogMessage(type, context, message).toStdString() << std::endl;
    }
}

} // namespace

void KeyTour::quietOffscreenWarnings() {
    if (QGuiApplication::platformName() == QStringLiteral("offscreen") && !quieted) {
        quieted = true;
        otherHandler = qInstallMessageHandler(dropOffscreenWarnings);
    }
}

void KeyTour::poll() {
    ++ticks_;
    if (!ready_) {
        // A person types once Kestrova has started and checked Mail, after a click into Mail's
        // window (on a first start the Welcome window has the keyboard).
        const bool started = program_.engine().isTapInstalled() &&
                             program_.engine().selfCheckReport().has_value() &&
                             program_.engine().mailIsFrontmost();
        if (started && QApplication::activeWindow() != &program_.window() && program_.window().isVisible()) {
            program_.window().activateWindow();
            return;
        }
        ready_ = started;
        if (ready_) {
            outcomes_ = std::make_shared<Outcomes>(program_.engine().delegate());
            program_.engine().setDelegate(outcomes_);
            typeNext();
        } else if (ticks_ > readyTicks) {
            out_ << "Kestrova did not start: the engine is not running.\n";
            finish(1);
        }
        return;
    }
    reported_ = reported_ || settle();
    // A person types on once the window shows what the last key did: Mail is through with the
    // keys that reached it, and a window the key opened is there to type into. The sanitizer
    // build's simulated Mail takes far longer over a key than Mail does, and a Command typed
    // meanwhile would act on what Mail showed before.
    const bool windowOpens = opened_ && ticks_ < commandTicks && !openedWindowReady(*opened_);
    if (reported_ && !program_.simulated().keys.keysWaiting() && !windowOpens) {
        reported_ = false;
        typeNext();
    }
}

void KeyTour::typeNext() {
    if (next_ == keys_.size()) {
        finish(0);
        return;
    }
    const TourKey& key = keys_[next_];
    outcomesBefore_ = outcomes_->heard.size();
    linesBefore_ = commandLines().size();
    mailKeysBefore_ = program_.simulated().events.keysReceived(program_.simulated().mail.pid()).size();
    pickerBefore_ = program_.delegate().pickers()->isPresented();
    opened_.reset();
    ticks_ = 0;
    // The key goes where a person's would: into an open picker or a window of Mail's, which has
    // the keyboard, else into the simulated Mail's main window (a person at the Welcome window
    // clicks Mail first). It goes to the window, as the window system hands it over, so that it
    // passes what watches the windows' keys.
    QWidget* focused = pickerBefore_ ? QApplication::focusWidget() : nullptr;
    QWidget* active = QApplication::activeWindow();
    QWidget* window = focused != nullptr                                            ? focused->window()
                      : active != nullptr && program_.window().isMailWindow(active) ? active
                                                                                    : &program_.window();
    QObject* target =
        window->windowHandle() != nullptr ? static_cast<QObject*>(window->windowHandle()) : window;
    const LayoutFallback& layout = program_.keyboardLayout().fallback();
    // The engine lets a key it hears more than a moment after it was pressed pass to Mail: what
    // was queued before is handled first and the key handed over at once, so that a loaded machine
    // does not turn a typed Command into a late key.
    QCoreApplication::sendPostedEvents();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event = keyEvent(type, key, layout);
        QApplication::sendEvent(target, &event);
    }
    QCoreApplication::sendPostedEvents();
}

bool KeyTour::settle() {
    const TourKey& key = keys_[next_];
    const bool pickerOpen = program_.delegate().pickers()->isPresented();
    std::string report;
    if (outcomes_->heard.size() > outcomesBefore_) {
        const CommandOutcome& outcome = outcomes_->heard.back();
        if (outcome.succeeded && spec(outcome.command).focusMove == FocusMove::opensWindow) {
            opened_ = outcome.command;
            ticks_ = 0;
        }
        if (outcome.succeeded && spec(outcome.command).focusMove) {
            settlingOpener_ = opened_;
            settled_.setRemainingTime(
                std::chrono::milliseconds(std::lround(KeyGate::settleCap(outcome.command) * 1000)));
        }
        const std::vector<std::string> lines = commandLines();
        report = fmt::format("{:<22} {}", rawValue(outcome.command),
                             lines.size() > linesBefore_ ? lines.back() : "(no line in the Command Log)");
    } else if (pickerOpen && !pickerBefore_ && !pickerTakesKeys() && ticks_ < commandTicks) {
        return false;
    } else if (pickerOpen && !pickerBefore_) {
        report = "(a picker opened: the next keys go to it)";
    } else if (pickerOpen && pickerBefore_ && (!closesPicker(key) || ticks_ >= commandTicks)) {
        report = "(typed into the picker)";
    } else if (pickerOpen) {
        return false;
    } else if (program_.engine().gate().hasPendingCommand() && ticks_ < commandTicks) {
        return false;
    } else if (pickerBefore_ && (key.qtKey == Qt::Key_Escape || ticks_ >= quietTicks)) {
        // The picker took the key and closed without a Command.
        report = "(the picker closed)";
    } else if (program_.engine().gate().pendingPrefix()) {
        report = "(prefix: waits for the next key)";
    } else if (program_.simulated().events.keysReceived(program_.simulated().mail.pid()).size() >
               mailKeysBefore_) {
        // The engine passed the key on as it came, so it runs no Command; the key after it waits
        // until Mail has settled from the last Command that moved focus, as the engine passes keys
        // to Mail until then. Mail may hold it meanwhile for the window it opens.
        // The engine's settle after a window opened ends as the window takes the keyboard.
        const bool opened = settlingOpener_ && openedWindowReady(*settlingOpener_);
        if (!settled_.hasExpired() && !opened) {
            return false;
        }
        report = "(no Command: the key went to Mail)";
    } else if (ticks_ < quietTicks) {
        return false;
    } else {
        report = "(no Command: swallowed)";
    }
    out_ << fmt::format("{:<6} {}", key.label, report) << std::endl;
    ++next_;
    return true;
}

bool KeyTour::openedWindowReady(Command opener) {
    // What Mail reports, which the engine reads: on a loaded machine the model may hold the window
    // well before Mail's Accessibility interface shows it, and a key typed meanwhile would pass.
    const sim::MailState state = program_.simulated().mail.facade().shownState();
    const auto* compose =
        state.windows.empty() ? nullptr : std::get_if<sim::MailCompose>(&state.windows.front().content);
    if (compose == nullptr || compose->titlePending) {
        return false;
    }
    if (!spec(opener).answersSelection()) {
        return true;
    }
    const auto node = program_.simulated().mail.facade().node("w" + std::to_string(state.windows.front().id));
    return node && program_.engine().ties()->original(program_.simulated().ax.element(*node)).has_value();
}

std::vector<std::string> KeyTour::commandLines() {
    std::vector<std::string> lines;
    std::istringstream contents(program_.log().contents());
    for (std::string line; std::getline(contents, line);) {
        const auto entry = CommandLogEntry::fromJsonLine(line);
        if (entry && entry->kind == CommandLogEntry::Kind::command) {
            lines.push_back(line);
        }
    }
    return lines;
}

void KeyTour::finish(int status) {
    timer_.stop();
    done_(status);
}

} // namespace kestrova::ui
