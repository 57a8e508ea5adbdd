#pragma once

// Which language Mail runs in, found by comparing Mail's live menu titles with its own strings
// in every language it ships, and the texts of that language for the rest of the program.

#include "core/mail/MailMenuItemSpec.hpp"
#include "core/mail/MailStrings.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

/// The outcome of a calibration: Mail's texts in its language, or why it stays unknown.
struct MailLanguageCalibration {
    struct Known {
        MailStrings strings;
        bool operator==(const Known&) const = default;
    };
    struct Unknown {
        std::string reason;
        bool operator==(const Unknown&) const = default;
    };

    std::variant<Known, Unknown> value;

    static MailLanguageCalibration known(MailStrings strings) { return {Known{std::move(strings)}}; }
    static MailLanguageCalibration unknown(std::string reason) { return {Unknown{std::move(reason)}}; }

    /// The strings of a known language; nothing when unknown.
    std::optional<MailStrings> strings() const;

    bool operator==(const MailLanguageCalibration&) const = default;
};

/// A live title read to tell candidate languages apart, in the order they are tried.
enum class MailLanguageTiebreak { mute, markAsRead };

template <> struct RawValues<MailLanguageTiebreak> {
    static constexpr std::array table{
        RawValue{MailLanguageTiebreak::mute, "mute"},
        RawValue{MailLanguageTiebreak::markAsRead, "markAsRead"},
    };
};

/// The Mail strings the tie-break's live title may show.
const std::vector<MailString>& strings(MailLanguageTiebreak tiebreak);
/// The menu item whose live title decides the tie-break: that of toggleMute for mute, of
/// markRead for markAsRead.
std::optional<MailMenuItemSpec> menuItem(MailLanguageTiebreak tiebreak);

namespace MailLanguage {

inline constexpr std::string_view archiveTitleUnreadable = "Archive title unreadable";
inline constexpr std::string_view archiveTitleNotInStrings = "Archive title not in Mail's strings";
inline constexpr std::string_view ambiguous = "Mail's language is ambiguous";

/// Reads the live title of a tie-break's menu item; nothing when it cannot be read.
using TiebreakTitleReader = std::function<std::optional<std::string>(MailLanguageTiebreak)>;

/// Finds Mail's language from the live Archive title, reading a tie-break title only when the
/// candidates differ in texts that tell languages apart, at most once per tie-break.
/// `preferredLanguages`: Mail's own language list first, then the system's.
MailLanguageCalibration calibrate(std::optional<std::string_view> archiveTitle,
                                  const TiebreakTitleReader& liveTitle, const MailStringTables& tables,
                                  const std::vector<std::string>& preferredLanguages);

/// The language part of a localisation name ("en" of "en_GB", "zh" of "zh-Hant-TW"), with
/// "nb" and "nn" read as "no".
std::string languageCode(std::string_view name);

/// The language Mail itself would choose among all its table languages, when it is one of the
/// candidates and speaks the language of one of the preferred languages.
std::optional<std::string> mailsChoice(const std::vector<std::string>& among,
                                       const std::set<std::string>& all,
                                       const std::vector<std::string>& preferredLanguages);

/// The first candidate that a preferred language names: exactly, by language and region without
/// the script, by language alone, or as the only candidate of that language.
std::optional<std::string> preference(const std::vector<std::string>& among,
                                      const std::vector<std::string>& preferredLanguages);

} // namespace MailLanguage

} // namespace kestrova
