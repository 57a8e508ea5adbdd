// Running copies' registrations lie in a folder every process of the user can write: one reads as
// a running application with a positive process id or as nothing, and what it gives reads back the
// same once written again.

#include "FuzzCheck.hpp"
#include "app/ports/ApplicationRegistration.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const auto registration = ApplicationRegistration::read(input);
    if (!registration) {
        return 0;
    }
    fuzz::require(registration->application.pid > 0, "a registration names no process");
    fuzz::require(!registration->application.isTerminated, "a registration reads as terminated");
    fuzz::require(!registration->process || registration->process->startTime >= 0,
                  "a registration names a process that started before boot");
    fuzz::require(ApplicationRegistration::read(ApplicationRegistration::encode(*registration)) ==
                      registration,
                  "a registration reads back otherwise");
    return 0;
}
