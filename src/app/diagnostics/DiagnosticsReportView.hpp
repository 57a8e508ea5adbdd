#pragma once

#include "app/ports/SavePanel.hpp"

#include <functional>
#include <string>

namespace kestrova {

/// One report window as the report controller drives it: a note field, the report's text, and the
/// buttons Cancel, Save… and Email to Support.
class DiagnosticsReportView {
public:
    struct Actions {
        std::function<void(const std::string& note)> noteChanged;
        std::function<void()> cancel;
        std::function<void()> save;
        std::function<void()> email;
    };

    virtual ~DiagnosticsReportView() = default;

    /// Shows the window centred and in front, with an empty note and the report's text: the note
    /// block followed by the facts.
    virtual void present(const std::string& noteBlock, const std::string& facts, Actions actions) = 0;
    /// Replaces the note block at the top of the shown text; the facts and the scroll position stay.
    virtual void showNoteBlock(const std::string& noteBlock) = 0;
    virtual void close() = 0;
    /// The save panel that runs as a sheet on this window.
    virtual SavePanel& savePanel() = 0;
};

} // namespace kestrova
