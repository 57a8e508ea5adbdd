// Reading a Command Log line back, kept apart from writing one, which every carried-out Command does.

#include "core/reports/CommandLogEntry.hpp"
#include "core/support/JsonFields.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

namespace kestrova {

namespace {

using Json = nlohmann::json;

// Serves both as the pattern parseInternetTime checks against and as the blank LineTimes puts in
// place of a time. Each '0' stands for one digit; the other characters must match as they are.
constexpr std::string_view timeShape = "0000-00-00T00:00:00Z";

// Checks neither bounds nor characters, so it may run only after the shape check has passed.
// Offset 5 and count 2 in "2026-01-05T14:03:09Z" read '0' and '1' and give 1.
int digits(std::string_view text, std::size_t offset, std::size_t count) {
    int value = 0;
    for (std::size_t index = offset; index < offset + count; ++index) {
        value = value * 10 + (text[index] - '0');
    }
    return value;
}

/// Reads exactly the form `internetTime` writes.
std::optional<double> parseInternetTime(std::string_view text) {
    // Equal lengths keep the index in the loop below inside both texts.
    if (text.size() != timeShape.size()) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const bool isDigit = text[index] >= '0' && text[index] <= '9';
        if (timeShape[index] == '0' ? !isDigit : text[index] != timeShape[index]) {
            return std::nullopt;
        }
    }
    using namespace std::chrono;
    // The calendar types take a month of 13 or 30 February without complaint; only `ok()` below
    // finds them out.
    const year_month_day date{year{digits(text, 0, 4)}, month{static_cast<unsigned>(digits(text, 5, 2))},
                              day{static_cast<unsigned>(digits(text, 8, 2))}};
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    // Days since 1970 turned into seconds, negative before 1970. For 2026-01-05T14:03:09Z that is
    // 20458 days, or 1767571200, plus 50589 for the time of day: 1767621789.
    const auto daySeconds = duration_cast<seconds>(sys_days{date}.time_since_epoch()).count();
    return static_cast<double>(daySeconds + hour * 3600 + minute * 60 + second);
}

/// Reads an optional member through `make`; false when it is present but of another type or
/// refused by `make`.
template <typename Value, typename Make>
bool readMember(const Json& object, const char* key, std::optional<Value>& out, Make make) {
    std::optional<std::string> text;
    if (!JsonFields::readOptional(object, key, text)) {
        return false;
    }
    // An absent member is no error: `out` stays empty and reading goes on.
    if (!text) {
        return true;
    }
    out = make(*text);
    return out.has_value();
}

// A name outside the enum's table refuses the whole line rather than leaving just this field
// empty.
template <typename Enum> bool readRaw(const Json& object, const char* key, std::optional<Enum>& out) {
    return readMember(object, key, out, [](const std::string& text) { return fromRawValue<Enum>(text); });
}

// Runs the token's filter again on reading, so a text that `make` refuses cannot enter an entry by
// way of the log.
template <typename Token> bool readToken(const Json& object, const char* key, std::optional<Token>& out) {
    return readMember(object, key, out, [](const std::string& text) { return Token::make(text); });
}

// Members with other names are passed over without failing the line, so an entry may hold less
// than its line did.
std::optional<CommandLogEntry> entryFrom(const Json& object) {
    std::string kindText;
    std::string timeText;
    // Text that is not JSON arrives here as a discarded value, which is not an object and so ends
    // here too.
    if (!object.is_object() || !JsonFields::readRequired(object, "kind", kindText) ||
        !JsonFields::readRequired(object, "time", timeText)) {
        return std::nullopt;
    }
    const auto kind = fromRawValue<CommandLogEntry::Kind>(kindText);
    const auto time = parseInternetTime(timeText);
    if (!kind || !time) {
        return std::nullopt;
    }
    CommandLogEntry entry;
    entry.kind = *kind;
    entry.time = *time;
    // The chain stops at the first member that fails; the half-filled entry is then dropped.
    const bool read =
        readRaw(object, "command", entry.command) && readRaw(object, "context", entry.context) &&
        readRaw(object, "result", entry.result) && readRaw(object, "failure", entry.failure) &&
        readMember(object, "menuIdentifier", entry.menuIdentifier,
                   [](const std::string& text) { return MenuIdentifier::make(text); }) &&
        JsonFields::readOptional(object, "partial", entry.partial) &&
        readRaw(object, "notArchived", entry.notArchived) && readToken(object, "kestrova", entry.kestrova) &&
        readToken(object, "macOS", entry.macOS) && readToken(object, "mail", entry.mail) &&
        readToken(object, "mailLanguage", entry.mailLanguage) && readRaw(object, "keymap", entry.keymap) &&
        readToken(object, "layout", entry.layout);
    if (!read) {
        return std::nullopt;
    }
    return entry;
}

std::optional<double> decodedTime(std::string_view line) {
    const auto entry = CommandLogEntry::fromJsonLine(line);
    return entry ? std::optional(entry->time) : std::nullopt;
}

} // namespace

std::optional<CommandLogEntry> CommandLogEntry::fromJsonLine(std::string_view line) noexcept {
    try {
        // With the last argument false, malformed text gives a discarded value instead of an
        // exception. The catch is for whatever else may throw, such as a failed allocation.
        return entryFrom(Json::parse(line, nullptr, false));
    } catch (...) {
        return std::nullopt;
    }
}

// The times of a log's lines --------------------------------------------------------------------

std::optional<double> CommandLog::LineTimes::operator()(std::string_view line) {
    // A line written as its entry writes it ends in its time, as "time" sorts after every other
    // key: `"time":"2026-01-05T14:03:09Z"}`.
    constexpr std::size_t timeFromEnd = timeShape.size() + 2;
    // The lengths are unsigned, so a line under 22 characters would make the subtraction below
    // wrap round.
    if (line.size() < timeFromEnd) {
        return decodedTime(line);
    }
    const std::size_t start = line.size() - timeFromEnd;
    const std::optional<double> time = parseInternetTime(line.substr(start, timeShape.size()));
    if (!time) {
        return decodedTime(line);
    }
    // Blanking the time lets lines that differ only in it share one map key. The replacement has
    // the same length, so nothing else shifts.
    shape_.assign(line);
    shape_.replace(start, timeShape.size(), timeShape);
    const auto known = shapes_.find(shape_);
    if (known == shapes_.end()) {
        const auto entry = CommandLogEntry::fromJsonLine(line);
        // True only when writing the entry gives back the very same bytes, which proves that the
        // trailing time is the entry's own and that nothing was passed over. Lines of a shape
        // stored as false are decoded in full each time.
        shapes_.emplace(shape_, entry && entry->jsonLine() == line);
        return entry ? std::optional(entry->time) : std::nullopt;
    }
    // Digits for digits inside the time's own value: the line reads as the one of its shape did,
    // but for the time.
    return known->second ? time : decodedTime(line);
}

} // namespace kestrova
