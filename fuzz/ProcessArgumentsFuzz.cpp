// The process arguments come from whoever starts the program: any list of texts is read without
// stopping it, every argument stays for the application to read, and an argument is only passed
// over when it is none of the program's own.

#include "FuzzCheck.hpp"
#include "app/delegate/AppDelegate.hpp"
#include "app/delegate/ProcessArguments.hpp"
#include "app/links/MessageLinks.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace kestrova;

/// The input's NUL-separated texts, as the system hands arguments over.
std::vector<std::string> argumentsOf(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t index = 0; index < size; ++index) {
        if (data[index] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[index]));
        }
    }
    return arguments;
}

bool isHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

/// The options that take no value, which are never passed over.
bool isFlag(const std::string& argument) {
    return isHelp(argument) || argument == "--untrusted" || argument == "--tour";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kestrova::fuzz::require;
    const std::vector<std::string> arguments = argumentsOf(data, size);
    const ProcessArguments read = ProcessArguments::read(arguments);

    require(read.all == arguments, "every argument stays for the application");
    require(!read.help || std::any_of(arguments.begin(), arguments.end(), isHelp), "help only when asked");
    for (const std::string& unknown : read.unknown) {
        require(std::find(arguments.begin(), arguments.end(), unknown) != arguments.end(),
                "only given arguments are passed over");
        require(!MessageLinks::isOwnURL(unknown) && !isFlag(unknown),
                "the program's own links and flags are never passed over");
    }
    if (read.keys) {
        const auto flag = std::find(arguments.begin(), arguments.end(), "--keys");
        require(flag != arguments.end() && std::next(flag) != arguments.end(), "keys only after --keys");
    }
    // The dump path is read from the same arguments; "--dump-ax" last names none.
    if (!arguments.empty() && arguments.back() == AppDelegate::dumpArgument &&
        std::count(arguments.begin(), arguments.end(), std::string(AppDelegate::dumpArgument)) == 1) {
        require(!AppDelegate::dumpAXPath(read.all), "a last --dump-ax names no path");
    }
    return 0;
}
