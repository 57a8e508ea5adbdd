#include "core/reports/CommandLogEntry.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/support/JsonFields.hpp"
#include "core/support/Text.hpp"

#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <regex>

namespace kestrova {

// Menu identifiers -------------------------------------------------------------------------------

const std::set<std::string, std::less<>>& MenuIdentifier::known() {
    static const std::set<std::string, std::less<>> allowed = [] {
        std::set<std::string, std::less<>> identifiers{
            std::string{MailMenuIdentifier::fileMenu},
            std::string{MailMenuIdentifier::editMenu},
            std::string{MailMenuIdentifier::viewMenu},
            std::string{MailMenuIdentifier::mailboxMenu},
            std::string{MailMenuIdentifier::messageMenu},
            "Mail.contextMenu.unsubscribe",
            "Mail.contextMenu.blockSender",
        };
        const auto allow = [&](const MailMenuItemSpec& item) {
            identifiers.insert(item.identifier);
            identifiers.insert(item.topMenu);
        };
        for (const Command command : allCases<Command>()) {
            const CommandSpec& commandSpec = spec(command);
            for (const MailMenuItemSpec& item : commandSpec.requiredMenuItems) {
                allow(item);
            }
            if (commandSpec.menuItem) {
                allow(*commandSpec.menuItem);
            }
            if (commandSpec.selectionProbe) {
                allow(*commandSpec.selectionProbe);
            }
        }
        return identifiers;
    }();
    return allowed;
}

std::optional<MenuIdentifier> MenuIdentifier::make(std::optional<std::string_view> text) {
    if (!text) {
        return std::nullopt;
    }
    const auto& allowed = known();
    const auto found = allowed.find(*text);
    if (found == allowed.end()) {
        return std::nullopt;
    }
    return MenuIdentifier{*found};
}

// Tokens -----------------------------------------------------------------------------------------

namespace {

std::optional<std::regex> compiled(std::string_view pattern) {
    try {
        return std::regex{pattern.begin(), pattern.end(), std::regex::ECMAScript};
    } catch (const std::regex_error&) {
        return std::nullopt;
    }
}

bool isLongerThan(std::string_view text, std::size_t maxLength) {
    // A character has at least one byte, so a short text needs no counting.
    return text.size() > maxLength && text::characterCount(text) > maxLength;
}

bool whollyMatches(std::string_view text, const std::optional<std::regex>& pattern) {
    if (!pattern) {
        return false;
    }
    try {
        return std::regex_match(text.begin(), text.end(), *pattern);
    } catch (const std::regex_error&) {
        return false;
    }
}

} // namespace

template <typename Kind>
std::optional<LogToken<Kind>> LogToken<Kind>::make(std::optional<std::string_view> text) {
    if (!text || isLongerThan(*text, Kind::maxLength)) {
        return std::nullopt;
    }
    static const std::optional<std::regex> pattern = compiled(Kind::pattern);
    if (!whollyMatches(*text, pattern)) {
        return std::nullopt;
    }
    return LogToken{std::string{*text}};
}

template class LogToken<VersionKind>;
template class LogToken<LanguageCodeKind>;
template class LogToken<LayoutIDKind>;

// Times ------------------------------------------------------------------------------------------

namespace {

// The years an internet date-time can write: 0000-01-01T00:00:00Z to 9999-12-31T23:59:59Z.
constexpr double earliestTime = -62'167'219'200;
constexpr double latestTime = 253'402'300'799;
constexpr std::string_view timeShape = "0000-00-00T00:00:00Z";

std::optional<std::string> internetTime(double time) {
    if (!std::isfinite(time)) {
        return std::nullopt;
    }
    const double whole = std::floor(time);
    if (whole < earliestTime || whole > latestTime) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const sys_seconds moment{seconds{static_cast<long long>(whole)}};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss clock{moment - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

int digits(std::string_view text, std::size_t offset, std::size_t count) {
    int value = 0;
    for (std::size_t index = offset; index < offset + count; ++index) {
        value = value * 10 + (text[index] - '0');
    }
    return value;
}

/// Reads exactly the form `internetTime` writes.
std::optional<double> parseInternetTime(std::string_view text) {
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
    const year_month_day date{year{digits(text, 0, 4)}, month{static_cast<unsigned>(digits(text, 5, 2))},
                              day{static_cast<unsigned>(digits(text, 8, 2))}};
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const auto daySeconds = duration_cast<seconds>(sys_days{date}.time_since_epoch()).count();
    return static_cast<double>(daySeconds + hour * 3600 + minute * 60 + second);
}

} // namespace

// Building ---------------------------------------------------------------------------------------

CommandLogEntry CommandLogEntry::commandLine(Command command, CommandContext context, double time,
                                             const std::optional<CommandFailure>& failure,
                                             const CommandSuccess& success) {
    CommandLogEntry entry;
    entry.kind = Kind::command;
    entry.time = time;
    entry.command = command;
    entry.context = context;
    if (failure) {
        entry.result = Result::failed;
        entry.failure = failure->reason;
        const auto& ownItem = spec(command).menuItem;
        std::optional<std::string_view> identifier = failure->menuIdentifier;
        if (!identifier && ownItem) {
            identifier = ownItem->identifier;
        }
        entry.menuIdentifier = MenuIdentifier::make(identifier);
        if (failure->partial) {
            entry.partial = true;
        }
        return entry;
    }
    entry.result = Result::succeeded;
    if (const auto* sent = success.as<CommandSuccess::SentNotArchived>()) {
        entry.notArchived = sent->reason;
    }
    return entry;
}

CommandLogEntry CommandLogEntry::sessionLine(double time, std::optional<LogToken<VersionKind>> kestrova,
                                             std::optional<LogToken<VersionKind>> macOS,
                                             std::optional<LogToken<VersionKind>> mail,
                                             std::optional<LogToken<LanguageCodeKind>> mailLanguage,
                                             BaseKeymap keymap,
                                             std::optional<LogToken<LayoutIDKind>> layout) {
    CommandLogEntry entry;
    entry.kind = Kind::session;
    entry.time = time;
    entry.kestrova = std::move(kestrova);
    entry.macOS = std::move(macOS);
    entry.mail = std::move(mail);
    entry.mailLanguage = std::move(mailLanguage);
    entry.keymap = keymap;
    entry.layout = std::move(layout);
    return entry;
}

// Writing ----------------------------------------------------------------------------------------

namespace {

using Json = nlohmann::json;

template <typename Enum> void writeRaw(Json& object, const char* key, const std::optional<Enum>& value) {
    if (value) {
        object[key] = std::string{rawValue(*value)};
    }
}

template <typename Text> void writeText(Json& object, const char* key, const std::optional<Text>& value) {
    if (value) {
        object[key] = value->rawValue();
    }
}

} // namespace

std::string CommandLogEntry::jsonLine() const {
    constexpr std::string_view unencodable = "{}";
    try {
        const auto stamp = internetTime(time);
        if (!stamp) {
            return std::string{unencodable};
        }
        // The object's keys are kept in ascending byte order, which is the order of the line.
        Json object = Json::object();
        object["kind"] = std::string{rawValue(kind)};
        object["time"] = *stamp;
        writeRaw(object, "command", command);
        writeRaw(object, "context", context);
        writeRaw(object, "result", result);
        writeRaw(object, "failure", failure);
        writeText(object, "menuIdentifier", menuIdentifier);
        if (partial) {
            object["partial"] = *partial;
        }
        writeRaw(object, "notArchived", notArchived);
        writeText(object, "kestrova", kestrova);
        writeText(object, "macOS", macOS);
        writeText(object, "mail", mail);
        writeText(object, "mailLanguage", mailLanguage);
        writeRaw(object, "keymap", keymap);
        writeText(object, "layout", layout);
        return object.dump();
    } catch (...) {
        return std::string{unencodable};
    }
}

// Reading ----------------------------------------------------------------------------------------

namespace {

/// Reads an optional member through `make`; false when it is present but of another type or
/// refused by `make`.
template <typename Value, typename Make>
bool readMember(const Json& object, const char* key, std::optional<Value>& out, Make make) {
    std::optional<std::string> text;
    if (!JsonFields::readOptional(object, key, text)) {
        return false;
    }
    if (!text) {
        return true;
    }
    out = make(*text);
    return out.has_value();
}

template <typename Enum> bool readRaw(const Json& object, const char* key, std::optional<Enum>& out) {
    return readMember(object, key, out, [](const std::string& text) { return fromRawValue<Enum>(text); });
}

template <typename Token> bool readToken(const Json& object, const char* key, std::optional<Token>& out) {
    return readMember(object, key, out, [](const std::string& text) { return Token::make(text); });
}

std::optional<CommandLogEntry> entryFrom(const Json& object) {
    std::string kindText;
    std::string timeText;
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

} // namespace

std::optional<CommandLogEntry> CommandLogEntry::fromJsonLine(std::string_view line) noexcept {
    try {
        return entryFrom(Json::parse(line, nullptr, false));
    } catch (...) {
        return std::nullopt;
    }
}

// The log's text ---------------------------------------------------------------------------------

namespace CommandLog {

std::vector<std::string> trim(const std::vector<std::string>& lines, double now, std::size_t maxLines,
                              double maxAge) {
    const double cutoff = now - maxAge;
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        const auto entry = CommandLogEntry::fromJsonLine(line);
        if (entry && entry->time >= cutoff) {
            kept.push_back(line);
        }
    }
    if (kept.size() > maxLines) {
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(maxLines));
    }
    return kept;
}

LastEntries lastEntries(std::string_view text, std::size_t count) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    const std::size_t first = pieces.size() > count ? pieces.size() - count : 0;
    LastEntries result;
    for (std::size_t index = first; index < pieces.size(); ++index) {
        if (const auto entry = CommandLogEntry::fromJsonLine(pieces[index])) {
            result.lines.push_back(entry->jsonLine());
        } else {
            ++result.unreadable;
        }
    }
    return result;
}

} // namespace CommandLog

} // namespace kestrova
