/*
 * Answers questions about the machine from three sources: environment variables, uname and one
 * plist file per application. Nothing is cached, so a query reads its source again and sees
 * changes made since the last one. The text parsing for locales and releases works on its
 * arguments alone, while the methods around it fetch the text. A source that cannot be read leads
 * to an empty optional or a fallback value, not to an exception raised here.
 */
#include "platform/system/SystemFacts.hpp"

#include "platform/files/FileIO.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <array>
#include <cstdlib>
#include <string>
#include <sys/utsname.h>

namespace kestrova::platform {

namespace {

// An unset variable and an empty one both come back as "", which preferredLanguages treats alike
// by moving on to the next name.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::optional<utsname> systemName() {
    utsname name{};
    if (uname(&name) != 0) {
        return std::nullopt;
    }
    return name;
}

} // namespace

std::string SystemFacts::versionText() const {
    // The call is virtual, so the numbers come from the derived class. LinuxSystemFacts comes here
    // when uname fails; if uname fails again for the numbers, the text is "0.0".
    const OperatingSystemVersion version = operatingSystemVersion();
    return std::to_string(version.major) + "." + std::to_string(version.minor);
}

LinuxSystemFacts::LinuxSystemFacts(std::optional<std::filesystem::path> preferencesFolder)
    : preferencesFolder_(std::move(preferencesFolder)) {}

std::optional<PropertyList> LinuxSystemFacts::applicationPreference(const std::string& applicationId,
                                                                    const std::string& key) const {
    // The id becomes part of a path, so it has to be a plain file name before it is joined to the
    // folder.
    if (!preferencesFolder_ || !FileIO::isPlainFileName(applicationId)) {
        return std::nullopt;
    }
    const auto text = FileIO::readWhole(*preferencesFolder_ / (applicationId + ".plist"));
    if (!text) {
        return std::nullopt;
    }
    const auto entries = PlistConversion::dictionaryFromXml(*text);
    if (!entries) {
        return std::nullopt;
    }
    const auto found = entries->find(key);
    return found == entries->end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> LinuxSystemFacts::languagesFromLocales(const std::string& locales) {
    std::vector<std::string> languages;
    std::size_t start = 0;
    while (start <= locales.size()) {
        // Without a further colon find gives npos, which min cuts down to the text's length, so
        // the last entry runs to the end.
        const std::size_t end = std::min(locales.find(':', start), locales.size());
        std::string locale = locales.substr(start, end - start);
        // Drops the encoding or modifier: "de_DE.UTF-8" becomes "de_DE". With neither mark npos
        // keeps the whole text.
        locale = locale.substr(0, locale.find_first_of(".@"));
        for (char& character : locale) {
            if (character == '_') {
                character = '-';
            }
        }
        // The test follows the cut, so "C.UTF-8" is left out as well, and so are the empty entries
        // of "de::fr".
        if (!locale.empty() && locale != "C" && locale != "POSIX") {
            languages.push_back(locale);
        }
        // For "de:fr", of length 5, start takes the values 0, 3 and 6, and 6 ends the loop.
        start = end + 1;
    }
    return languages;
}

std::vector<std::string> LinuxSystemFacts::preferredLanguages() const {
    // The first variable that yields a language decides, and the lists are not merged. A LANGUAGE
    // of "C" yields nothing, so LC_ALL is asked next.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto languages = languagesFromLocales(environment(name));
        if (!languages.empty()) {
            return languages;
        }
    }
    return {"en"};
}

OperatingSystemVersion LinuxSystemFacts::versionFromRelease(const std::string& release) {
    std::array<int, 3> parts{};
    std::size_t position = 0;
    for (int& part : parts) {
        std::size_t digits = 0;
        // Nine digits at most keep the number within int, as 999999999 is below 2147483647.
        while (position + digits < release.size() && release[position + digits] >= '0' &&
               release[position + digits] <= '9' && digits < 9) {
            part = part * 10 + (release[position + digits] - '0');
            ++digits;
        }
        position += digits;
        // Numbers not reached stay 0: "6.1-rc2" gives 6, 1, 0. A tenth digit is not a dot, so it
        // ends the parsing too.
        if (digits == 0 || position >= release.size() || release[position] != '.') {
            break;
        }
        ++position;
    }
    return {parts[0], parts[1], parts[2]};
}

std::string LinuxSystemFacts::operatingSystemName() const {
    const auto name = systemName();
    return name ? std::string(name->sysname) : std::string("Linux");
}

OperatingSystemVersion LinuxSystemFacts::operatingSystemVersion() const {
    const auto name = systemName();
    return name ? versionFromRelease(name->release) : OperatingSystemVersion{};
}

std::string LinuxSystemFacts::versionText() const {
    const auto name = systemName();
    return name ? std::string(name->release) : SystemFacts::versionText();
}

std::optional<std::string> LinuxSystemFacts::kernelString(const std::string& name) const {
    // The kernel's build description stands in for the build string of the system version.
    if (name != "kern.osversion") {
        return std::nullopt;
    }
    const auto system = systemName();
    return system ? std::optional<std::string>(system->version) : std::nullopt;
}

} // namespace kestrova::platform
