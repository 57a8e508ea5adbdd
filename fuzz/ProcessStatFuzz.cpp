// A process names itself, and its name stands in the line the system gives for it: whatever the
// line holds, it reads as a state letter and a start time after boot, or as nothing, and the name
// cannot change what the line says.

#include "FuzzCheck.hpp"
#include "app/ports/ProcessStat.hpp"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const auto status = ProcessStat::read(input);
    if (status) {
        const char state = status->state;
        fuzz::require((state >= 'A' && state <= 'Z') || (state >= 'a' && state <= 'z'),
                      "a state is no letter");
        fuzz::require(status->startTime >= 0, "a process started before boot");
    }
    // The same input as a process's name, before the fields of a real line.
    const std::string named =
        "12 (" + std::string(input) + ") S 1 1 1 0 -1 4194304 96 0 0 0 0 0 0 0 20 0 1 0 4242 3133440 411\n";
    fuzz::require(ProcessStat::read(named) == ProcessStat::Status{'S', 4242},
                  "a name changes what a line says");
    return 0;
}
