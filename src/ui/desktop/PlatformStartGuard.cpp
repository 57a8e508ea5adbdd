#include "ui/desktop/PlatformStartGuard.hpp"

#include "core/support/Text.hpp"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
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

/// What Qt said while the guard lives: a message handler is a plain function.
std::vector<Held>& held() {
    static std::vector<Held> messages;
    return messages;
}

/// Qt's own messages are long; the line quotes this much of the first.
constexpr std::size_t quotedScalars = 160;

void hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        held().push_back({type, context.file, context.line, context.function, context.category, message});
        return;
    }
    const QString& first = held().empty() ? message : held().front().message;
    const std::string line = "kestrova: no platform could start: Qt said " +
                             text::shownQuoted(first.toStdString(), quotedScalars) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Qt aborts once this returns.
    std::_Exit(1);
}

} // namespace

PlatformStartGuard::PlatformStartGuard() : previous_(qInstallMessageHandler(hold)) {}

PlatformStartGuard::~PlatformStartGuard() {
    qInstallMessageHandler(previous_);
    for (const Held& message : std::exchange(held(), {})) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.message);
    }
}

} // namespace kestrova::ui
