// The machine id file is the system's, but any of its bytes may be there (a half-set-up system
// writes "uninitialized", an image may leave it empty or damaged): an id read from it is always 32
// lower-case hexadecimal digits, the file's first line, and nothing else is ever taken for one.

#include "FuzzCheck.hpp"
#include "RunFolder.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/system/MachineUser.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    static const fuzz::RunFolder folder("kestrova-fuzz-machine-id");
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const auto file = folder.path() / "machine-id";
    {
        const platform::FileDescriptor written(
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        fuzz::require(written.isOpen() && !platform::FileIO::writeAll(written.get(), input),
                      "the id file could not be written");
    }
    // A second file that is missing: one that cannot be read is passed over too.
    const platform::LinuxMachineUser machine({folder.path() / "missing", file});
    const auto id = machine.machineID();
    if (id) {
        fuzz::require(id->size() == 32 && std::ranges::all_of(*id,
                                                              [](char digit) {
                                                                  return (digit >= '0' && digit <= '9') ||
                                                                         (digit >= 'a' && digit <= 'f');
                                                              }),
                      "an id that is not 32 lower-case hexadecimal digits");
        fuzz::require(input.starts_with(*id) && (input.size() == 32 || input[32] == '\n'),
                      "an id that is not the file's first line");
    }
    return 0;
}
