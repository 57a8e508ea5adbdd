#pragma once

// The desktop program's process arguments. The application reads them as the process's arguments
// (the dump path, the copy being replaced, the program's own links); the entry reads the few
// that choose how the program runs. An argument the program does not know is passed over, never a
// reason not to start; `--keys` without its keys is one, since the program would start without
// the keys it was asked to type.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct ProcessArguments {
    static constexpr std::string_view usage =
        "usage: kestrova [-h | --help] [--untrusted] [--tour | --keys \"j j e\"] [--replacing PID] "
        "[--dump-ax PATH] [kestrova://message/...]";

    /// Every argument after the program's path, as given.
    std::vector<std::string> all;
    bool help = false;
    bool trusted = true;
    bool tour = false;
    /// The keys to type, when given.
    std::optional<std::string> keys;
    /// An option given last without the value it needs, which the program refuses to start with.
    std::optional<std::string> missingValue;
    /// What the program does not know, in order: unknown options, the copy being replaced named
    /// without its process, links of another scheme.
    std::vector<std::string> unknown;

    /// `arguments` after the program's path.
    static ProcessArguments read(std::vector<std::string> arguments);
};

} // namespace kestrova
