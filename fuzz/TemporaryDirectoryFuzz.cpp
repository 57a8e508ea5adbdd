// TMPDIR comes from whoever started the program: the temporary folder chosen from it is always an
// absolute path, never one relative to the working folder, and TMPDIR itself only when it names a
// folder; otherwise the system's, with a note for the person.

#include "FuzzCheck.hpp"
#include "platform/files/TemporaryDirectory.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string_view tmpdir(reinterpret_cast<const char*>(data), size);
    const platform::TemporaryDirectory::Choice choice = platform::TemporaryDirectory::choose(tmpdir);

    fuzz::require(choice.folder.is_absolute(), "the temporary folder is relative to the working folder");
    std::error_code error;
    if (choice.note) {
        fuzz::require(choice.folder == platform::TemporaryDirectory::system,
                      "passed over for another folder");
    } else {
        fuzz::require(choice.folder.native() == tmpdir && std::filesystem::is_directory(choice.folder, error),
                      "TMPDIR taken though it names no folder");
    }
    return 0;
}
