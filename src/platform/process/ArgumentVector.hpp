#pragma once

#include <string>
#include <vector>

namespace kestrova::platform {

/// The argument vector posix_spawn takes: the program, each argument, then a null pointer. The
/// pointers borrow from the strings, which must outlive it.
inline std::vector<char*> argumentVector(const std::string& program,
                                         const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

} // namespace kestrova::platform
