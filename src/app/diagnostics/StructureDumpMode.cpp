/*
 * Chains the dump run through callbacks: trust leads to the structure read, the reading to
 * `write`, and `write` ends the application. The status file follows along, from the waiting line
 * to "ok" with exit status 0 or an "error: " line with exit status 1.
 */
#include "app/diagnostics/StructureDumpMode.hpp"

#include "core/diagnostics/StructureDump.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/files/FileIO.hpp"

namespace kestrova {

namespace {

/// One line replacing the whole status file; a status that cannot be written is no failure of
/// the run, whose exit status still tells the result.
void writeStatus(const std::filesystem::path& status, const std::string& line) {
    (void)platform::FileIO::replaceAtomically(status, line + "\n");
}

} // namespace

void StructureDumpMode::run(const std::string& path, AccessibilityPermission& permission,
                            const std::function<MailEngine&()>& engine) {
    const std::filesystem::path output(path);
    // The suffix is added to the whole path, so "mail.txt" gets "mail.txt.status" beside it.
    writeStatus(path + statusSuffix, "waiting for Accessibility permission");
    (void)permission.promptOnce();
    MailEngine& made = engine();
    // The callbacks hold this object and the engine by plain reference, so both must live until
    // the run ends.
    permission.whenTrusted([this, &made, output] {
        made.readMailStructure([this, output](const MailStructureReading& reading) {
            write(output, StructureDump::render(reading));
        });
        return true;
    });
}

void StructureDumpMode::write(const std::filesystem::path& output, const std::string& text) {
    const std::filesystem::path status = output.string() + statusSuffix;
    if (const std::error_code failure = platform::FileIO::replaceAtomically(output, text)) {
        errors_ << "Dump failed: " << failure.message() << "\n" << std::flush;
        writeStatus(status, "error: " + failure.message());
        application_.exit(1);
        return;
    }
    errors_ << "Wrote Mail's structure to " << output.string() << "\n" << std::flush;
    // Written before `exit`, since nothing after that call can be counted on to run.
    writeStatus(status, "ok");
    application_.exit(0);
}

} // namespace kestrova
