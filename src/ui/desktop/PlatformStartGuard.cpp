#include "ui/desktop/PlatformStartGuard.hpp"

#include "core/support/Text.hpp"

#include <QGuiApplication>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova::ui {

namespace {

/// A message and its context, whose texts are Qt's own literals and outlive the guard.
struct Held {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString message;
};

/// What Qt said while the guard lives: a message handler is a plain function, and Qt's own
/// threads (the display's reader among them) call it too.
struct HeldMessages {
    std::mutex mutex;
    std::vector<Held> messages;
};

HeldMessages& held() {
    static HeldMessages messages;
    return messages;
}

/// Qt's own messages are long; the line quotes this much of the first.
constexpr std::size_t quotedScalars = 160;

/// The first thing Qt said, or `last` when it said nothing before.
std::optional<QString> firstSaid(const std::optional<QString>& last) {
    const std::scoped_lock lock(held().mutex);
    return held().messages.empty() ? last : std::optional(held().messages.front().message);
}

[[noreturn]] void end(const std::string& why) {
    const std::string line = "kestrova: no platform could start: " + why + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Qt aborts once a fatal message's handler returns, and a hung start never returns at all.
    std::_Exit(1);
}

std::string qtSaid(const QString& message) {
    return "Qt said " + text::shownQuoted(message.toStdString(), quotedScalars);
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        const std::scoped_lock lock(held().mutex);
        held().messages.push_back(
            {type, context.file, context.line, context.function, context.category, message});
        return;
    }
    end(qtSaid(*firstSaid(message)));
}

} // namespace

PlatformStartGuard::PlatformStartGuard(Duration limit) : previous_(qInstallMessageHandler(hold)) {
    watch_ = std::thread([this, limit] {
        std::unique_lock lock(mutex_);
        if (!started_.wait_for(lock, std::chrono::duration<double>(limit.inSeconds()),
                               [this] { return done_; })) {
            const std::string waited = fmt::format("it did not come up in {:g} seconds", limit.inSeconds());
            const std::optional<QString> said = firstSaid(std::nullopt);
            end(said ? waited + "; " + qtSaid(*said) : waited);
        }
    });
}

PlatformStartGuard::~PlatformStartGuard() {
    {
        const std::scoped_lock lock(mutex_);
        done_ = true;
    }
    started_.notify_all();
    watch_.join();
    qInstallMessageHandler(previous_);
    std::vector<Held> messages;
    {
        const std::scoped_lock lock(held().mutex);
        messages = std::exchange(held().messages, {});
    }
    for (const Held& message : messages) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.message);
    }
}

void PlatformStartGuard::startQt(Duration limit, const std::function<void()>& start) {
    const PlatformStartGuard guard(limit);
    start();
    // A platform without a screen (a frame buffer that is not there) starts, and the first window
    // ends the process.
    if (QGuiApplication::primaryScreen() == nullptr) {
        giveUp("it has no screen");
    }
}

void PlatformStartGuard::giveUp(const std::string& why) {
    const std::optional<QString> said = firstSaid(std::nullopt);
    end(said ? qtSaid(*said) : why);
}

} // namespace kestrova::ui
