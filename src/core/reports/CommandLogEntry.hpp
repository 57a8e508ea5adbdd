#pragma once

// One line of the Command Log (JSON Lines) and the filters that keep the log private: only
// closed-vocabulary identifiers and short tokens that wholly match fixed patterns ever reach a
// line. A value that fails its filter is left out, never shortened or escaped into the line.

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/commands/FailureReason.hpp"
#include "core/commands/NotArchivedReason.hpp"
#include "core/feedback/CommandFailure.hpp"
#include "core/feedback/Toast.hpp"
#include "core/keymap/BaseKeymap.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// A Mail menu identifier that may be logged: one of the top menus, Mail's two context-menu
/// items, or an item named in some Command's `CommandSpec`.
class MenuIdentifier {
public:
    /// The allow-list, built once on first use.
    static const std::set<std::string, std::less<>>& known();

    /// Nothing when the text is absent or not allow-listed.
    static std::optional<MenuIdentifier> make(std::optional<std::string_view> text);

    const std::string& rawValue() const { return rawValue_; }

    bool operator==(const MenuIdentifier&) const = default;

private:
    explicit MenuIdentifier(std::string text) : rawValue_(std::move(text)) {}
    std::string rawValue_;
};

/// Versions: "14.4.1 (23E224)", "16.0".
struct VersionKind {
    static constexpr std::size_t maxLength = 40;
    static constexpr const char* pattern = R"([0-9]+(\.[0-9]+){0,3}( \([0-9A-Za-z.]{1,24}\))?)";
};

/// Language codes: "en", "pt-BR", "zh_Hant_TW".
struct LanguageCodeKind {
    static constexpr std::size_t maxLength = 20;
    static constexpr const char* pattern = "[a-z]{2,3}([-_][A-Za-z0-9]{2,8}){0,2}";
};

/// Keyboard layout identifiers: "com.apple.keylayout.US".
struct LayoutIDKind {
    static constexpr std::size_t maxLength = 100;
    static constexpr const char* pattern = R"([A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)+)";
};

/// A short text that may enter the log: at most its kind's length and wholly matching its
/// kind's pattern.
template <typename Kind> class LogToken {
public:
    /// Nothing when the text is absent, too long (checked first, so no pattern ever runs over a
    /// long text) or not wholly matching.
    static std::optional<LogToken> make(std::optional<std::string_view> text);

    const std::string& rawValue() const { return rawValue_; }

    bool operator==(const LogToken&) const = default;

private:
    explicit LogToken(std::string text) : rawValue_(std::move(text)) {}
    std::string rawValue_;
};

extern template class LogToken<VersionKind>;
extern template class LogToken<LanguageCodeKind>;
extern template class LogToken<LayoutIDKind>;

/// One Command Log line: a carried-out Command or a session event. Each field's name is its
/// JSON key; an absent field is left out of the line.
struct CommandLogEntry {
    enum class Kind { session, command };
    enum class Result { succeeded, failed };

    Kind kind = Kind::command;
    /// Seconds since 1970; written to the whole second.
    double time = 0;
    std::optional<Command> command;
    std::optional<CommandContext> context;
    std::optional<Result> result;
    std::optional<FailureReason> failure;
    std::optional<MenuIdentifier> menuIdentifier;
    /// Built only as true; a line read with false keeps false when written again.
    std::optional<bool> partial;
    std::optional<NotArchivedReason> notArchived;
    std::optional<LogToken<VersionKind>> kestrova;
    std::optional<LogToken<VersionKind>> macOS;
    std::optional<LogToken<VersionKind>> mail;
    std::optional<LogToken<LanguageCodeKind>> mailLanguage;
    std::optional<BaseKeymap> keymap;
    std::optional<LogToken<LayoutIDKind>> layout;

    /// The line of one carried-out Command; it failed exactly when a failure is given. No key
    /// typed and no text of the failure's toast reaches the line.
    static CommandLogEntry commandLine(Command command, CommandContext context, double time,
                                       const std::optional<CommandFailure>& failure,
                                       const CommandSuccess& success);
    /// The line that records the setting in which the following Commands ran.
    static CommandLogEntry sessionLine(double time, std::optional<LogToken<VersionKind>> kestrova,
                                       std::optional<LogToken<VersionKind>> macOS,
                                       std::optional<LogToken<VersionKind>> mail,
                                       std::optional<LogToken<LanguageCodeKind>> mailLanguage,
                                       BaseKeymap keymap, std::optional<LogToken<LayoutIDKind>> layout);

    /// One compact JSON object, keys in ascending byte order, without a line feed; "{}" when the
    /// entry cannot be encoded (a time outside the years 0 to 9999).
    std::string jsonLine() const;
    /// The entry a line holds; nothing for any line that does not read in full. Never throws.
    static std::optional<CommandLogEntry> fromJsonLine(std::string_view line) noexcept;

    bool operator==(const CommandLogEntry&) const = default;
};

template <> struct RawValues<CommandLogEntry::Kind> {
    static constexpr std::array table{
        RawValue{CommandLogEntry::Kind::session, "session"},
        RawValue{CommandLogEntry::Kind::command, "command"},
    };
};

template <> struct RawValues<CommandLogEntry::Result> {
    static constexpr std::array table{
        RawValue{CommandLogEntry::Result::succeeded, "succeeded"},
        RawValue{CommandLogEntry::Result::failed, "failed"},
    };
};

namespace CommandLog {

/// Most lines kept by a trim.
inline constexpr std::size_t maxLines = 5000;
/// Oldest line kept by a trim, in seconds (30 days).
inline constexpr double maxAge = 2'592'000;
/// Lines shown in the diagnostics report.
inline constexpr std::size_t reportLines = 200;

/// The time of each line's entry, as `CommandLogEntry::fromJsonLine` reads it; nothing when the
/// line does not read. A log holds few shapes of line, so a line that differs only in its time
/// from one already decoded, which was written exactly as its entry writes it, is answered from
/// its time alone; any other line is decoded in full.
class LineTimes {
public:
    std::optional<double> operator()(std::string_view line);

private:
    /// Each line decoded, its time blanked out, with whether it was written as its entry writes it.
    std::map<std::string, bool, std::less<>> shapes_;
    /// The shape of the line at hand, kept to reuse its storage.
    std::string shape_;
};

/// The lines to keep, unchanged and in order: those that read and are at most `maxAge` old at
/// `now`, and of those the last `maxLines`. Lines are read newest first and only until `maxLines`
/// are kept: the older ones are dropped unread.
template <typename Line>
std::vector<Line> trim(const std::vector<Line>& lines, double now, std::size_t maxLines, double maxAge);
extern template std::vector<std::string> trim(const std::vector<std::string>&, double, std::size_t, double);
extern template std::vector<std::string_view> trim(const std::vector<std::string_view>&, double, std::size_t,
                                                   double);

struct LastEntries {
    /// The entries that read, each written again, in file order.
    std::vector<std::string> lines;
    /// How many of the last lines did not read.
    int unreadable = 0;

    bool operator==(const LastEntries&) const = default;
};

/// The last `count` non-empty lines of the log's text, read and written again.
LastEntries lastEntries(std::string_view text, std::size_t count);

} // namespace CommandLog

} // namespace kestrova
