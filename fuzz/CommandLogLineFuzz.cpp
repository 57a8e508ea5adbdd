// Command Log lines: a line that reads writes a line that reads back the same.

#include "FuzzCheck.hpp"
#include "core/reports/CommandLogEntry.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view line(reinterpret_cast<const char*>(bytes), size);
    if (const auto entry = CommandLogEntry::fromJsonLine(line)) {
        fuzz::require(CommandLogEntry::fromJsonLine(entry->jsonLine()) == entry,
                      "a log line reads back otherwise");
    }
    return 0;
}
