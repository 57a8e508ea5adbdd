// The locale variables come from whoever started the program: the time locale read from them is
// always one a calendar can be made in, and the preferred languages are plain language tags.
// Records separated by NUL: the values of LANGUAGE, LC_ALL, LC_TIME, LC_MESSAGES and LANG, in
// that order, each unset when its record is missing or is the single byte "-".

#include "FuzzCheck.hpp"
#include "platform/clock/ManualClock.hpp"
#include "platform/clock/PresentSnoozeClock.hpp"
#include "platform/system/SystemFacts.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/calendar.h>

namespace {

constexpr std::array<std::string_view, 5> localeVariables{"LANGUAGE", "LC_ALL", "LC_TIME", "LC_MESSAGES",
                                                          "LANG"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    std::array<std::optional<std::string>, localeVariables.size()> values;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::optional<std::string>& value : values) {
        if (input.empty()) {
            break;
        }
        const std::string_view record = input.substr(0, input.find('\0'));
        input.remove_prefix(std::min(input.size(), record.size() + 1));
        if (record != "-") {
            value = std::string(record);
        }
    }
    const platform::EnvironmentVariable variable = [&values](const char* name) -> std::optional<std::string> {
        for (std::size_t index = 0; index < localeVariables.size(); ++index) {
            if (localeVariables[index] == name) {
                return values[index];
            }
        }
        return std::nullopt;
    };

    const icu::Locale locale = platform::environmentTimeLocale(variable);
    fuzz::require(!locale.isBogus(), "the time locale read is bogus");
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
    fuzz::require(U_SUCCESS(status) && calendar, "no calendar can be made in the time locale read");
    const platform::ManualClock clock(AbsoluteTime::fromSecondsSince1970(1'700'000'000), Uptime{});
    (void)platform::presentSnoozeClock(clock, variable).dayOffset(1'000'000'000);

    for (const std::optional<std::string>& value : values) {
        for (const std::string& tag : platform::LinuxSystemFacts::languagesFromLocales(value.value_or(""))) {
            fuzz::require(!tag.empty() && tag != "C" && tag != "POSIX", "a language that is none");
            fuzz::require(tag.find_first_of(":.@_") == std::string::npos,
                          "a language holding a separator, an encoding or a modifier");
        }
    }
    return 0;
}
