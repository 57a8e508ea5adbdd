#pragma once

namespace kestrova {

/// The diagnostics report service, as the application delegate uses it.
class DiagnosticsReports {
public:
    virtual ~DiagnosticsReports() = default;

    /// Starts a report; ignored while one is being gathered.
    virtual void create() = 0;
};

} // namespace kestrova
