#pragma once

#include "core/diagnostics/DiagnosticsReport.hpp"

namespace kestrova {

/// The report window: shows a finished report, replacing the one it shows.
class DiagnosticsReportPresenter {
public:
    virtual ~DiagnosticsReportPresenter() = default;

    virtual void show(const DiagnosticsReport& report) = 0;
};

} // namespace kestrova
