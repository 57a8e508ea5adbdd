/*
 * Builds log entries, writes them as JSON lines and reads back or trims the log's text. Menu
 * identifiers and tokens pass through make functions that turn unexpected text into an absent
 * value, so it never reaches a line. commandLine and sessionLine fill only the fields of their
 * kind, and jsonLine leaves absent fields out. The functions in CommandLog then work on whole
 * lines, relying on one entry per line.
 */
#include "core/reports/CommandLogEntry.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/support/JsonFields.hpp"
#include "core/support/Regex.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace kestrova {

// Menu identifiers -------------------------------------------------------------------------------

const std::set<std::string, std::less<>>& MenuIdentifier::known() {
    // Built once, on the first call, and kept for the life of the program, so the reference
    // returned stays valid.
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
        // Walking every Command means a menu item added to a CommandSpec is allowed without a
        // change here. Items shared by several Commands are harmless, as a set keeps one of each.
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

// Absent and unknown text give the same result, so a caller can't tell which it was.
std::optional<MenuIdentifier> MenuIdentifier::make(std::optional<std::string_view> text) {
    if (!text) {
        return std::nullopt;
    }
    const auto& allowed = known();
    // The set's transparent comparator lets a string_view be looked up without building a string.
    // The match is exact, including case.
    const auto found = allowed.find(*text);
    if (found == allowed.end()) {
        return std::nullopt;
    }
    return MenuIdentifier{*found};
}

// Tokens -----------------------------------------------------------------------------------------

namespace {

// The limit counts characters, not bytes: with a limit of 10, six two-byte characters take 12
// bytes but still fit.
bool isLongerThan(std::string_view text, std::size_t maxLength) {
    // A character has at least one byte, so a short text needs no counting.
    return text.size() > maxLength && text::characterCount(text) > maxLength;
}

} // namespace

template <typename Kind>
std::optional<LogToken<Kind>> LogToken<Kind>::make(std::optional<std::string_view> text) {
    // The length is tested first, so the pattern never runs over text beyond the limit.
    if (!text || isLongerThan(*text, Kind::maxLength)) {
        return std::nullopt;
    }
    // Each Kind has its own static pattern, compiled on the first call that gets this far.
    static const Regex pattern(Kind::pattern);
    // The whole text has to match; a valid part inside a longer text is not enough.
    if (!pattern.matchesWhole(utf16(*text))) {
        return std::nullopt;
    }
    return LogToken{std::string{*text}};
}

// The body of make is visible only in this source file, so a new Kind needs a line here or its
// callers won't link.
template class LogToken<VersionKind>;
template class LogToken<LanguageCodeKind>;
template class LogToken<LayoutIDKind>;

// Times ------------------------------------------------------------------------------------------

namespace {

// The years an internet date-time can write: 0000-01-01T00:00:00Z to 9999-12-31T23:59:59Z.
constexpr double earliestTime = -62'167'219'200;
constexpr double latestTime = 253'402'300'799;

// Formats seconds since 1970 as UTC, dropping the fraction. Gives nothing for a time that
// four-digit years can't hold.
std::optional<std::string> internetTime(double time) {
    // NaN has to be caught here, because both range comparisons below are false for it.
    if (!std::isfinite(time)) {
        return std::nullopt;
    }
    // Rounds down, also before 1970: -0.5 becomes -1, which is 1969-12-31T23:59:59Z. The range
    // test also has to come before the cast, since converting a double that long long can't hold
    // is undefined.
    const double whole = std::floor(time);
    if (whole < earliestTime || whole > latestTime) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const sys_seconds moment{seconds{static_cast<long long>(whole)}};
    // Rounding down keeps the time of day from going negative: -1 falls on day -1 with 86,399
    // seconds left, 23:59:59.
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss clock{moment - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count());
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
    // A failure decides the result alone; success isn't looked at when one is given.
    if (failure) {
        entry.result = Result::failed;
        entry.failure = failure->reason;
        const auto& ownItem = spec(command).menuItem;
        std::optional<std::string_view> identifier = failure->menuIdentifier;
        // The failure's own identifier wins, and the Command's menu item only fills the gap.
        if (!identifier && ownItem) {
            identifier = ownItem->identifier;
        }
        // Either source is checked against the known identifiers, so an unknown one leaves the
        // field absent without falling back again.
        entry.menuIdentifier = MenuIdentifier::make(identifier);
        // Set only when true, so the line either says partial is true or doesn't mention it.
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

// The tokens are optional: one that make turned down arrives absent, and the line is still written
// without it.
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

// An absent value adds no key at all, rather than a null.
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
    // Stands in for an entry that can't be written, so the caller gets a line whatever happens.
    constexpr std::string_view unencodable = "{}";
    try {
        const auto stamp = internetTime(time);
        // Without a valid time the whole entry is given up, not just the field.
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
        // dump() without an indent writes no line breaks and escapes those inside strings, which
        // keeps an entry on one line. It throws on invalid UTF-8, which the handler below turns
        // into the empty object.
        return object.dump();
    } catch (...) {
        return std::string{unencodable};
    }
}

// The log's text ---------------------------------------------------------------------------------

namespace CommandLog {

template <typename Line>
std::vector<Line> trim(const std::vector<Line>& lines, double now, std::size_t maxLines, double maxAge) {
    // The cutoff itself is still kept: with now 1000 and maxAge 300, a line at 700 stays and one
    // at 699 goes.
    const double cutoff = now - maxAge;
    LineTimes timeOf;
    std::vector<Line> kept;
    // Starts from the end so that the limit favours the last lines. Only kept lines count towards
    // maxLines, and an old line doesn't stop the walk, so a later time further up is still found.
    for (auto line = lines.rbegin(); line != lines.rend() && kept.size() < maxLines; ++line) {
        const std::optional<double> time = timeOf(*line);
        // A line whose time can't be read is dropped, whatever its position.
        if (time && *time >= cutoff) {
            kept.push_back(*line);
        }
    }
    // Restores the order of the input, since the lines were collected backwards.
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// Only these two line types are instantiated. In the string_view form the result points into the
// caller's text, which has to outlive it.
template std::vector<std::string> trim(const std::vector<std::string>&, double, std::size_t, double);
template std::vector<std::string_view> trim(const std::vector<std::string_view>&, double, std::size_t,
                                            double);

LastEntries lastEntries(std::string_view text, std::size_t count) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The <= lets start equal the size, as after a final newline; that round finds an empty piece
    // and ends the loop.
    while (start <= text.size()) {
        // Without a further newline find returns npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // Empty pieces are skipped before counting: "a\n\nb" gives two pieces, so blank lines
        // don't use up count.
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    // The comparison keeps the unsigned subtraction from wrapping when there are fewer pieces than
    // count. Five pieces with a count of 3 start at index 2.
    const std::size_t first = pieces.size() > count ? pieces.size() - count : 0;
    LastEntries result;
    for (std::size_t index = first; index < pieces.size(); ++index) {
        // Each line is parsed and written anew, so the result holds only what jsonLine writes, not
        // the raw text.
        if (const auto entry = CommandLogEntry::fromJsonLine(pieces[index])) {
            result.lines.push_back(entry->jsonLine());
        } else {
            // Unreadable lines use up their place: older ones aren't fetched instead, so lines and
            // unreadable together never exceed count.
            ++result.unreadable;
        }
    }
    return result;
}

} // namespace CommandLog

} // namespace kestrova
