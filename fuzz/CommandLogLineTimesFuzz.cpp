// Command Log line times: a reader that answers lines of a shape it has seen from their time alone
// gives every line of a log the time that decoding that line gives.

#include "FuzzCheck.hpp"
#include "core/reports/CommandLogEntry.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    std::string_view log(reinterpret_cast<const char*>(bytes), size);
    CommandLog::LineTimes times;
    while (!log.empty()) {
        const std::size_t end = std::min(log.find('\n'), log.size());
        const std::string_view line = log.substr(0, end);
        const auto entry = CommandLogEntry::fromJsonLine(line);
        fuzz::require(times(line) == (entry ? std::optional(entry->time) : std::nullopt),
                      "a line's time differs from its decoded entry's");
        log.remove_prefix(std::min(end + 1, log.size()));
    }
    return 0;
}
