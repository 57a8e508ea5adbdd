#pragma once

#include <string>

namespace kestrova {

/// A file of the crash-report folder, before the report selects among them.
struct CrashReportFile {
    /// The file name with its extension, no folder.
    std::string name;
    /// Modification date, seconds since 1970.
    double modified = 0;

    bool operator==(const CrashReportFile&) const = default;
};

} // namespace kestrova
