/*
 * Sorts the process's arguments in one left-to-right pass into flags, the keys to type, an option
 * lacking its value and unknown arguments, while the dump path, the replaced copy and the
 * program's own links are passed over and stay readable in `all`.
 */
#include "app/delegate/ProcessArguments.hpp"

#include "app/delegate/AppDelegate.hpp"
#include "app/instance/SingleInstance.hpp"
#include "app/links/MessageLinks.hpp"

namespace kestrova {

ProcessArguments ProcessArguments::read(std::vector<std::string> arguments) {
    ProcessArguments read;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        const bool hasValue = index + 1 < arguments.size();
        if (argument == "--help" || argument == "-h") {
            read.help = true;
        } else if (argument == "--untrusted") {
            read.trusted = false;
        } else if (argument == "--tour") {
            read.tour = true;
        } else if (argument == "--keys" && hasValue) {
            // The next argument is the value whatever it looks like: `--keys --tour` gives the
            // keys "--tour" and leaves `tour` false. Advancing the index keeps it from being read
            // again.
            read.keys = arguments[++index];
        } else if (argument == "--keys") {
            read.missingValue = argument;
        } else if ((argument == AppDelegate::dumpArgument || argument == SingleInstance::replacingArgument) &&
                   hasValue) {
            // The value is the application's to read, whatever it looks like.
            ++index;
        } else if (argument == AppDelegate::dumpArgument) {
            // Last, it names no path: the program starts as usual.
        } else if (!MessageLinks::isOwnURL(argument)) {
            read.unknown.push_back(argument);
        }
    }
    read.all = std::move(arguments);
    return read;
}

} // namespace kestrova
