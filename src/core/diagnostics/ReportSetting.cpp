/*
 * Condenses the settings into labelled values for the report, using on/off words and counts in
 * place of the contents behind them. The list is built in the order it is returned. For the
 * archive mailbox it tells only whether one is chosen.
 */
#include "core/diagnostics/ReportSetting.hpp"

#include "core/support/RawValues.hpp"

#include <string_view>

namespace kestrova {
namespace {

std::string onOff(bool value) {
    return value ? "on" : "off";
}

std::string overridesText(const KestrovaSettings& settings) {
    std::string result;
    // Walks the known keymaps rather than the stored overrides, so a keymap without an entry is
    // still listed, as "none". An entry with no changes reads the same; one change gives "1
    // change", two give "2 changes".
    for (const BaseKeymap keymap : allCases<BaseKeymap>()) {
        if (!result.empty()) {
            result += ", ";
        }
        result += std::string(name(keymap)) + ": ";
        const auto found = settings.keyOverrides.find(keymap);
        const std::size_t count = found == settings.keyOverrides.end() ? 0 : found->second.changeCount();
        if (count == 0) {
            result += "none";
        } else {
            result += std::to_string(count) + (count == 1 ? " change" : " changes");
        }
    }
    return result;
}

} // namespace

std::vector<ReportSetting> reportSettings(const KestrovaSettings& settings) {
    return {
        {"Enabled", ReportSetting::shown(onOff(settings.isEnabled))},
        {"Command Log", ReportSetting::shown(onOff(settings.commandLogEnabled))},
        {"Keymap", ReportSetting::shown(std::string(name(settings.keymap)))},
        {"Key Overrides", ReportSetting::shown(overridesText(settings))},
        {"Archive mailbox for g a",
         settings.archiveMailbox ? ReportSetting::personal() : ReportSetting::shown("none chosen")},
        {"Quick Filing",
         ReportSetting::shown(settings.quickFiles.empty() ? "none"
                                                          : std::to_string(settings.quickFiles.size()))},
    };
}

} // namespace kestrova
