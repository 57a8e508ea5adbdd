#include "ui/desktop/KeyTour.hpp"

#include "core/reports/CommandLogEntry.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <array>
#include <fmt/format.h>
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

constexpr std::string_view commandSign = "⌘";
constexpr std::string_view commandWord = "cmd+";

std::optional<int> namedKey(std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, int>, 5> names{{
        {"esc", Qt::Key_Escape},
        {"return", Qt::Key_Return},
        {"space", Qt::Key_Space},
        {"up", Qt::Key_Up},
        {"down", Qt::Key_Down},
    }};
    for (const auto& [name, key] : names) {
        if (name == word) {
            return key;
        }
    }
    return std::nullopt;
}

/// The keys of one word; nothing when a character is no printable ASCII character.
std::optional<std::vector<TourKey>> wordKeys(std::string_view word) {
    Qt::KeyboardModifiers modifiers;
    std::string sign;
    for (const std::string_view prefix : {commandSign, commandWord}) {
        if (word.starts_with(prefix) && word.size() > prefix.size()) {
            modifiers = Qt::ControlModifier;
            sign = commandSign;
            word.remove_prefix(prefix.size());
        }
    }
    if (const auto named = namedKey(word)) {
        return std::vector<TourKey>{{sign + std::string(word), *named, modifiers}};
    }
    std::vector<TourKey> keys;
    for (const char character : word) {
        if (character <= ' ' || character > '~') {
            return std::nullopt;
        }
        const bool upper = character >= 'A' && character <= 'Z';
        const char key =
            character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
        keys.push_back({sign + character, key, upper ? modifiers | Qt::ShiftModifier : modifiers});
    }
    return keys;
}

} // namespace

std::optional<std::vector<TourKey>> TourKeys::parse(std::string_view text) {
    std::vector<TourKey> keys;
    std::istringstream words{std::string(text)};
    for (std::string word; words >> word;) {
        const auto typed = wordKeys(word);
        if (!typed) {
            return std::nullopt;
        }
        keys.insert(keys.end(), typed->begin(), typed->end());
    }
    if (keys.empty()) {
        return std::nullopt;
    }
    return keys;
}

KeyTour::KeyTour(DesktopProgram& program, std::vector<TourKey> keys, std::ostream& out,
                 std::function<void(int)> done)
    : program_(program), keys_(std::move(keys)), out_(out), done_(std::move(done)) {
    timer_.setInterval(pollMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

void KeyTour::start() {
    timer_.start();
}

void KeyTour::poll() {
    ++ticks_;
    if (!ready_) {
        ready_ = program_.engine().isTapInstalled() && program_.engine().selfCheckReport().has_value();
        if (ready_) {
            typeNext();
        } else if (ticks_ > readyTicks) {
            out_ << "Kestrova did not start: the engine is not running.\n";
            finish(1);
        }
        return;
    }
    if (settle()) {
        typeNext();
    }
}

void KeyTour::typeNext() {
    if (next_ == keys_.size()) {
        finish(0);
        return;
    }
    const TourKey& key = keys_[next_];
    linesBefore_ = commandLines().size();
    mailKeysBefore_ = program_.simulated().events.keysReceived(program_.simulated().mail.pid()).size();
    ticks_ = 0;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key.qtKey, key.modifiers);
        QApplication::sendEvent(&program_.window(), &event);
    }
}

bool KeyTour::settle() {
    const TourKey& key = keys_[next_];
    const std::vector<std::string> lines = commandLines();
    std::string report;
    if (lines.size() > linesBefore_) {
        const auto entry = CommandLogEntry::fromJsonLine(lines.back());
        report =
            fmt::format("{:<22} {}", entry && entry->command ? rawValue(*entry->command) : "?", lines.back());
    } else if (program_.engine().gate().hasPendingCommand() && ticks_ < commandTicks) {
        return false;
    } else if (program_.engine().gate().pendingPrefix()) {
        report = "(prefix: waits for the next key)";
    } else if (ticks_ < quietTicks) {
        return false;
    } else {
        const bool reachedMail =
            program_.simulated().events.keysReceived(program_.simulated().mail.pid()).size() >
            mailKeysBefore_;
        report = reachedMail ? "(no Command: the key went to Mail)" : "(no Command: swallowed)";
    }
    out_ << fmt::format("{:<6} {}", key.label, report) << std::endl;
    ++next_;
    return true;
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
