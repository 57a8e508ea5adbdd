/*
 * Answers the machine's id from the first listed file that holds a well-formed one, and the user's
 * id from the system.
 */
#include "platform/system/MachineUser.hpp"

#include "platform/files/FileIO.hpp"

#include <algorithm>
#include <unistd.h>
#include <utility>

namespace kestrova::platform {

namespace {

/// The file holds its id and a line break; "uninitialized" while the system is setting it up.
constexpr std::size_t idDigits = 32;

// Capital letters are refused, as is "uninitialized", which has 13 characters.
bool isMachineID(const std::string& text) {
    return text.size() == idDigits && std::all_of(text.begin(), text.end(), [](char digit) {
               return (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f');
           });
}

} // namespace

LinuxMachineUser::LinuxMachineUser(std::vector<std::filesystem::path> idFiles)
    : idFiles_(std::move(idFiles)) {}

std::optional<std::string> LinuxMachineUser::machineID() const {
    for (const auto& file : idFiles_) {
        // Room for 33 bytes: the 32 digits and their line break.
        const auto text = FileIO::readWhole(file, idDigits + 1);
        if (!text) {
            continue;
        }
        // Without a line break `find` gives `npos`, and the whole text is taken.
        const std::string line = text->substr(0, text->find('\n'));
        if (isMachineID(line)) {
            return line;
        }
    }
    return std::nullopt;
}

std::uint32_t LinuxMachineUser::userID() const {
    return ::getuid();
}

} // namespace kestrova::platform
