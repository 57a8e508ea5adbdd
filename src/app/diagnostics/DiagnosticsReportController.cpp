/*
 * Runs the report window: `show` stores a report, renders its facts once and opens a view, whose
 * actions then come back to set the note, cancel, save or e-mail. The full text is the current
 * note block followed by `facts_`. Callbacks carry a weak pointer and the `generation_` they were
 * made under, so a late result cannot close a newer window. `save` and `email` leave the window
 * open on failure and close it once the file is saved or the e-mail handed over.
 */
#include "app/diagnostics/DiagnosticsReportController.hpp"

#include "platform/files/FileIO.hpp"
#include "platform/files/PrivateFolder.hpp"

namespace kestrova {

namespace {

/// A system error as the alert's second line.
std::string sentence(std::error_code error) {
    // "Permission denied" becomes "Permission denied."; an empty message or one already ending in
    // a full stop is left as it is.
    std::string text = error.message();
    if (!text.empty() && text.back() != '.') {
        text += '.';
    }
    return text;
}

} // namespace

std::shared_ptr<DiagnosticsReportController> DiagnosticsReportController::make(Ports ports) {
    return std::make_shared<DiagnosticsReportController>(Passkey{}, std::move(ports));
}

DiagnosticsReportController::DiagnosticsReportController(Passkey, Ports ports) : ports_(std::move(ports)) {}

void DiagnosticsReportController::show(const DiagnosticsReport& report) {
    if (view_) {
        view_->close();
    }
    // Must rise before `actions()` captures it. If the first window has generation 1, the second
    // gets 2, and a button of the first then compares 1 with 2 and does nothing.
    ++generation_;
    report_ = report;
    facts_ = report.factsText();
    view_ = ports_.makeView();
    view_->present(report_->noteText(*ports_.timeZone()), facts_, actions());
}

DiagnosticsReportView::Actions DiagnosticsReportController::actions() {
    // Each window's buttons reach the controller only while that window is the one shown.
    const auto current = [weak = weak_from_this(), generation = generation_] {
        // The strong pointer returned here lives for the whole action, so the controller cannot go
        // away halfway through it.
        const auto self = weak.lock();
        return self && self->generation_ == generation ? self : nullptr;
    };
    const auto weakly = [current](void (DiagnosticsReportController::*action)()) {
        return [current, action] {
            if (const auto self = current()) {
                (self.get()->*action)();
            }
        };
    };
    return {
        .noteChanged =
            [current](const std::string& note) {
                if (const auto self = current()) {
                    self->setNote(note);
                }
            },
        .cancel = weakly(&DiagnosticsReportController::cancel),
        .save = weakly(&DiagnosticsReportController::save),
        .email = weakly(&DiagnosticsReportController::email),
    };
}

void DiagnosticsReportController::setNote(const std::string& note) {
    // Closing a window leaves `generation_` unchanged, so a late call from the closed window still
    // gets past the check in `actions()`. This test stops it, as in `save` and `email`.
    if (!view_) {
        return;
    }
    report_->note = note;
    // Only the short note block is made again; the facts can run to hundreds of kilobytes.
    view_->showNoteBlock(report_->noteText(*ports_.timeZone()));
}

void DiagnosticsReportController::cancel() {
    closeIfShowing(generation_);
}

void DiagnosticsReportController::closeIfShowing(std::uint64_t generation) {
    if (view_ && generation == generation_) {
        view_->close();
        view_.reset();
    }
}

std::string DiagnosticsReportController::text() const {
    return report_->noteText(*ports_.timeZone()) + facts_;
}

std::string DiagnosticsReportController::fileName() const {
    return DiagnosticsReport::fileName(report_->created, *ports_.timeZone());
}

void DiagnosticsReportController::showFileError(std::string messageText, std::error_code error) {
    ports_.alerts->runNotice({std::move(messageText), sentence(error)});
}

void DiagnosticsReportController::save() {
    if (!view_) {
        return;
    }
    // The text is made when the panel opens and kept in the callback. If another report replaces
    // the window meanwhile, the file still gets this one, and the generation keeps the newer
    // window open.
    view_->savePanel().begin(fileName(), [weak = weak_from_this(), generation = generation_, text = text()](
                                             const std::optional<std::filesystem::path>& location) {
        const auto self = weak.lock();
        // Without a location nothing is written and the window stays.
        if (!self || !location) {
            return;
        }
        // An error code is true when it holds an error, so this branch is the failure.
        if (const std::error_code error = platform::FileIO::replaceAtomically(*location, text)) {
            self->showFileError("The report couldn’t be saved as “" + location->filename().string() + "”.",
                                error);
            return;
        }
        self->closeIfShowing(generation);
    });
}

void DiagnosticsReportController::email() {
    if (!view_) {
        return;
    }
    if (!ports_.emailFolder) {
        showFileError("The report couldn’t be put aside for the email.",
                      std::make_error_code(std::errc::no_such_file_or_directory));
        return;
    }
    if (const std::error_code error = platform::PrivateFolder::make(*ports_.emailFolder)) {
        showFileError("The folder for the email’s attachment couldn’t be made.", error);
        return;
    }
    // The name comes from the report's creation time, so e-mailing the same report again in the
    // same time zone replaces the earlier file.
    const std::filesystem::path file = *ports_.emailFolder / fileName();
    if (const std::error_code error = platform::FileIO::replaceAtomically(file, text())) {
        showFileError("The report couldn’t be written for the email.", error);
        return;
    }
    // The attachment has to be on disk by now, since the service is given only its path.
    ports_.email->compose(
        {ports_.supportAddress, std::string(emailSubject), file},
        [weak = weak_from_this(), generation = generation_](bool handedOver) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (handedOver) {
                self->closeIfShowing(generation);
                return;
            }
            // The window is left open here, so the advice to save the report can be followed.
            self->ports_.alerts->runNotice(
                {"Couldn't open a new email",
                 "Save the report, then attach it to an email to " + self->ports_.supportAddress + "."});
        });
}

} // namespace kestrova
