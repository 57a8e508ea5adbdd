#pragma once

// Where Mail keeps its localized string tables, how they are loaded, which languages to prefer,
// and the calibration that tells the language Mail runs in from the live title of its Archive
// menu item.

#include "core/commands/MailLanguage.hpp"
#include "core/mail/MailMenuItemSpec.hpp"
#include "core/mail/MailStrings.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/system/SystemFacts.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::MailLocalization {

inline constexpr std::string_view mailBundlePath = "/System/Applications/Mail.app";
inline constexpr std::string_view mailApplicationId = "com.apple.mail";

inline constexpr std::string_view noArchiveItem = "no Archive item";
inline constexpr std::string_view archiveItemNotFound = "Archive item not found";

/// The file of the table named `table`: four tables live in the system's private frameworks,
/// every other one in Mail's bundle.
std::filesystem::path url(const std::string& table, const std::filesystem::path& mailBundle);

/// The wanted keys of every table Mail's strings come from. A table whose file cannot be read
/// or parsed is left out, and so is a language holding none of the wanted keys.
MailStringTables loadTables(const platform::FileSource& files, const std::filesystem::path& mailBundle);

/// Mail's own "AppleLanguages" when it is a non-empty list of texts, then the system's
/// preferred languages.
std::vector<std::string> preferredLanguages(const platform::SystemFacts& system);

/// A menu item found in Mail's menu bar, with its live title when it shows one.
struct FoundItem {
    std::optional<std::string> title;
    bool operator==(const FoundItem&) const = default;
};
/// Searches one menu item; nothing when it was not found.
using ItemFinder = std::function<std::optional<FoundItem>(const MailMenuItemSpec&)>;

/// Mail's language from the Archive item's live title, reading the tie-break items only when the
/// candidate languages differ.
MailLanguageCalibration calibrate(const ItemFinder& find, const MailStringTables& tables,
                                  const std::vector<std::string>& preferredLanguages);

/// Mail's language in the running Mail `pid`, each menu search within its own 2 s and every call
/// within `timeout`.
MailLanguageCalibration calibrate(platform::Accessibility& ax, const platform::Clock& clock, std::int32_t pid,
                                  const MailStringTables& tables, Duration timeout,
                                  const std::vector<std::string>& preferredLanguages);

/// How `MailAdapterState::strings` loads Mail's tables (always from `mailBundlePath`) and
/// calibrates, with a 0.5 s messaging time-out.
MailAdapterState::Loading loading(platform::Accessibility& ax, const platform::Clock& clock,
                                  const platform::FileSource& files, const platform::SystemFacts& system);

} // namespace kestrova::MailLocalization
