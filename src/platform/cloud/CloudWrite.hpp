#pragma once

// One machine's write of one key in the cloud folder, as its file holds it: an XML property list
// whose root is a dictionary of exactly three entries, "at" (a real: seconds since 1970), "by" (the
// writing machine's id) and either "value" (the value) or "removed" (true, for a removal). Among
// the writes of a key, the greater stamp is the later write. Anything else is no write: a reader
// never guesses at a file it does not know.

#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::platform {

struct CloudWrite {
    SyncStamp stamp;
    /// Nothing for a removal.
    std::optional<PropertyList> value;

    /// The file's text; nothing when the value cannot be stored, or the file would be larger than
    /// any reader takes.
    std::optional<std::string> fileContents() const;
    /// The write a file of `key` in the folder of the machine `machineID` holds: nothing unless it is
    /// exactly one of the two forms, stamped with a time by that machine, within the file size limit
    /// and with a value within the value limit.
    static std::optional<CloudWrite> fromFile(std::string_view key, std::string_view machineID,
                                              std::string_view bytes);
    /// The same by whichever machine it says wrote it.
    static std::optional<CloudWrite> fromFile(std::string_view key, std::string_view bytes);

    bool operator==(const CloudWrite&) const = default;
};

} // namespace kestrova::platform
