/*
 * Takes a snapshot of a running Mail: its menu tree, string tables and language, stamped with the
 * system and Mail versions. `record` loads the tables first, because the language calibration
 * works from them, then reads the menus, and it returns nothing only when that menu read does. The
 * version functions fall back to "?" or a shorter text, so a missing build string or property list
 * does not cost the recording. No state is kept between calls.
 */
#include "engine/mail/MailMenuRecorder.hpp"

#include "core/support/Text.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailLocalization.hpp"
#include "engine/mail/MailMenuBar.hpp"
#include "platform/plist/PropertyListBytes.hpp"

#include <fmt/format.h>

namespace kestrova::MailMenuRecorder {

namespace {

constexpr std::string_view unknownVersion = "?";
/// How long the menu tree read may take.
constexpr Duration treeBudget = Duration::seconds(5.0);

std::string infoText(const PropertyList::Dictionary& info, const std::string& key) {
    const auto found = info.find(key);
    const std::string* value = found == info.end() ? nullptr : found->second.string();
    return value ? *value : std::string(unknownVersion);
}

} // namespace

std::string macOSVersion(const platform::SystemFacts& system) {
    std::string build = system.kernelString("kern.osversion").value_or("");
    // Cuts at the first NUL, so a terminator or padding in the kernel's text does not reach the
    // output. Without a NUL, `find` gives `npos` and the whole string stays.
    build = build.substr(0, build.find('\0'));
    const std::string version =
        build.empty() ? system.versionText() : fmt::format("{} ({})", system.versionText(), build);
    // Whatever the kernel gives is shown, so bad bytes are repaired rather than passed on.
    return text::fromScalars(text::scalars(version));
}

std::string mailVersion(const platform::FileSource& files,
                        const std::optional<std::filesystem::path>& bundle) {
    if (!bundle) {
        return std::string(unknownVersion);
    }
    const auto bytes = files.read(*bundle / "Contents/Info.plist", platform::PropertyListBytes::maxSize);
    const auto list = bytes ? platform::PropertyListBytes::read(*bytes) : std::nullopt;
    const auto* info = list ? list->dictionary() : nullptr;
    if (!info) {
        return std::string(unknownVersion);
    }
    return fmt::format("{} ({})", infoText(*info, "CFBundleShortVersionString"),
                       infoText(*info, "CFBundleVersion"));
}

std::optional<Recording> record(platform::Accessibility& ax, const platform::Clock& clock,
                                const platform::FileSource& files, const platform::SystemFacts& system,
                                std::int32_t pid, const std::optional<std::filesystem::path>& mailBundle) {
    // One path serves both the string tables and the version text, so the two describe the same
    // copy of Mail.
    const std::filesystem::path bundle =
        mailBundle.value_or(std::filesystem::path(MailLocalization::mailBundlePath));
    MailStringTables tables = MailLocalization::loadTables(files, bundle);
    MailLanguageCalibration calibration = MailLocalization::calibrate(
        ax, clock, pid, tables, AXTimings::readTimeout, MailLocalization::preferredLanguages(system));
    auto menus =
        MailMenuBar::readTree(ax, clock, pid, AXTimings::readTimeout, treeBudget, MailMenuBar::TreeReading{});
    // An unknown language still leaves a recording, but without menus the tables and calibration
    // are dropped too.
    if (!menus) {
        return std::nullopt;
    }
    const std::string macOS = macOSVersion(system);
    const std::string mail = mailVersion(files, bundle);
    const auto strings = calibration.strings();
    MailMenuTree tree{"live",
                      std::nullopt,
                      macOS,
                      mail,
                      strings ? std::optional(strings->language) : std::nullopt,
                      std::move(*menus)};
    // The tables get the same two texts as the tree, so both parts of the recording name the same
    // versions.
    tables.macOS = macOS;
    tables.mailVersion = mail;
    return Recording{std::move(tree), std::move(tables), std::move(calibration)};
}

} // namespace kestrova::MailMenuRecorder
