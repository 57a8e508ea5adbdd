/*
 * Builds the plain-text report from facts already stored in the struct, and separately selects
 * crash files by name and date. The full text is the note part followed by the facts part. For the
 * facts, each section appends to one shared list of lines that is joined at the end, so the order
 * of the calls is the order on the page. Crash contents stay raw in the struct and are redacted
 * only while their section is being appended.
 */
#include "core/diagnostics/DiagnosticsReport.hpp"

#include "core/diagnostics/CrashReportRedaction.hpp"
#include "core/reports/CommandLogEntry.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <memory>
#include <string_view>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace kestrova {
namespace {

using Lines = std::vector<std::string>;

// Compared exactly, without the dot and with case counting, so "Kestrova.IPS" is not accepted.
constexpr std::array<std::string_view, 5> crashExtensions{"ips", "crash", "spin", "hang", "diag"};
constexpr std::string_view productName = "Kestrova";

// ICU counts dates in milliseconds, hence the factor: 1.5 seconds becomes 1500. The fixed locale
// keeps the output independent of the user's regional settings. If the formatter cannot be built,
// the stamp is empty.
std::string stamp(double date, std::string_view format, const icu::TimeZone& timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(
        icu::UnicodeString::fromUTF8(icu::StringPiece(format.data(), static_cast<int32_t>(format.size()))),
        icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) {
        return "";
    }
    formatter.setTimeZone(timeZone);
    icu::UnicodeString formatted;
    formatter.format(date * 1000.0, formatted);
    std::string result;
    formatted.toUTF8String(result);
    return result;
}

// The extension is what follows the last dot. The stem must be the product name alone or be
// continued by '-' or '_': "Kestrova-2026-01-05.ips" passes, "KestrovaHelper.ips" does not.
bool isProgramCrashReport(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string_view extension = name.substr(dot + 1);
    if (std::find(crashExtensions.begin(), crashExtensions.end(), extension) == crashExtensions.end()) {
        return false;
    }
    const std::string_view stem = name.substr(0, dot);
    if (stem == productName) {
        return true;
    }
    // The size test has to come first, since it keeps the index of the following character in
    // range.
    return stem.size() > productName.size() && stem.substr(0, productName.size()) == productName &&
           (stem[productName.size()] == '-' || stem[productName.size()] == '_');
}

// Every line gets a break, the last one included, so the note part and the facts part can be
// concatenated directly.
std::string joinedLines(const Lines& lines) {
    std::string result;
    for (const std::string& line : lines) {
        result += line;
        result += '\n';
    }
    return result;
}

// The empty line in front separates a section from the previous one, and the first facts section
// from the note.
void heading(Lines& lines, std::string_view title) {
    lines.emplace_back();
    lines.push_back("== " + std::string(title) + " ==");
}

void appendSelfCheck(const std::optional<SelfCheckReport>& report, Lines& lines) {
    heading(lines, "Self-check");
    if (!report) {
        lines.emplace_back("Not run yet (Mail not running, or Accessibility off).");
        return;
    }
    lines.push_back(report->summary());
    for (const std::string& detail : report->details()) {
        lines.push_back("  " + detail);
    }
    if (!report->missingIdentifiers.empty()) {
        lines.push_back("Missing Menu Identifiers: " +
                        fmt::format("{}", fmt::join(report->missingIdentifiers, ", ")));
    }
}

void appendSettings(const std::vector<ReportSetting>& settings, Lines& lines) {
    heading(lines, "Settings");
    for (const ReportSetting& setting : settings) {
        // The pointer is null for a personal value, which carries no text; the fixed remark is
        // printed instead.
        const auto* shown = std::get_if<ReportSetting::Shown>(&setting.value);
        lines.push_back(setting.name + ": " + (shown ? shown->text : "(personal, not included)"));
    }
}

void appendCommandLog(const std::string& log, Lines& lines) {
    const CommandLog::LastEntries last = CommandLog::lastEntries(log, CommandLog::reportLines);
    // The heading gives the number of lines actually returned, not the limit asked for. Unreadable
    // lines are counted apart and mentioned at the end.
    heading(lines, "Command Log (last " + std::to_string(last.lines.size()) + " lines)");
    if (last.lines.empty()) {
        lines.emplace_back("(empty)");
    }
    lines.insert(lines.end(), last.lines.begin(), last.lines.end());
    if (last.unreadable > 0) {
        lines.push_back("(" + std::to_string(last.unreadable) + " unreadable " +
                        (last.unreadable == 1 ? "line" : "lines") + " left out)");
    }
}

void appendCrashReports(const std::vector<DiagnosticsReport::CrashReport>& reports, Lines& lines) {
    heading(lines, "Crash reports (last 30 days)");
    lines.emplace_back(reports.empty() ? "(none)" : "Messages a crash recorded are shown as (hidden).");
    for (const auto& report : reports) {
        lines.push_back("--- " + report.name + " ---");
        // Redaction has to come before the cut. A JSON body cut first would no longer parse, and
        // the redaction would then give only its header and the placeholder.
        std::string redacted = CrashReportRedaction::redact(report.contents);
        if (auto cut = text::cutAfterCharacters(redacted, DiagnosticsReport::crashReportMaxCharacters)) {
            lines.push_back(std::move(*cut));
            lines.push_back("(cut at " + std::to_string(DiagnosticsReport::crashReportMaxCharacters) +
                            " characters)");
        } else {
            lines.push_back(std::move(redacted));
        }
    }
}

} // namespace

std::vector<CrashReportFile>
DiagnosticsReport::crashReportsToInclude(const std::vector<CrashReportFile>& files, double now) {
    // Both limits are inclusive. With a `now` of 3,000,000 the kept dates run from 408,000 to
    // 3,000,060.
    const double earliest = now - crashReportAge;
    const double latest = now + crashReportFutureSlack;
    std::vector<CrashReportFile> kept;
    for (const CrashReportFile& file : files) {
        if (isProgramCrashReport(file.name) && file.modified >= earliest && file.modified <= latest) {
            kept.push_back(file);
        }
    }
    // The strict comparison together with the stable sort leaves files of equal date in their
    // input order.
    std::stable_sort(kept.begin(), kept.end(), [](const CrashReportFile& left, const CrashReportFile& right) {
        return left.modified > right.modified;
    });
    return kept;
}

std::string DiagnosticsReport::fileName(double created, const icu::TimeZone& timeZone) {
    // The stamp goes down to the minute, so two reports created within the same minute and time
    // zone get the same name.
    return "Kestrova Diagnostics " + stamp(created, "yyyy-MM-dd HHmm", timeZone) + ".txt";
}

std::string DiagnosticsReport::noteText(const icu::TimeZone& timeZone) const {
    // Trimming affects only the printed copy; a note made of white space alone counts as no note.
    const std::string trimmedNote = text::trimmingWhiteSpace(note);
    return joinedLines({
        "Kestrova Diagnostics Report",
        "Created: " + stamp(created, "yyyy-MM-dd'T'HH:mm:ssXXX", timeZone),
        "",
        "== What went wrong? ==",
        trimmedNote.empty() ? "(no note)" : trimmedNote,
    });
}

std::string DiagnosticsReport::factsText() const {
    Lines lines;
    heading(lines, "Versions");
    lines.push_back("Kestrova: " + kestrovaVersion);
    lines.push_back(systemName + ": " + macOSVersion);
    // The name is printed only together with a version; without one the line reads "Mail: not
    // found", even if a name is set.
    lines.push_back("Mail: " + (mailVersion && !mailName.empty() ? mailName + " " : "") +
                    mailVersion.value_or("not found"));
    lines.push_back("Mail language: " + mailLanguage.value_or("unknown"));

    heading(lines, "Permissions");
    lines.push_back("Accessibility: " + std::string(rawValue(accessibility)));
    lines.push_back("Automation (Mail): " + std::string(rawValue(automation)));

    heading(lines, "Keymap and layout");
    lines.push_back("Keymap: " + std::string(name(keymap)));
    // Joins whichever of name and origin exist: "German" and "from the X server" give " (German,
    // from the X server)". If one is missing the comma goes too, and if both are, so do the
    // brackets.
    std::string about = layoutName;
    if (!layoutOrigin.empty()) {
        about += (about.empty() ? "" : ", ") + layoutOrigin;
    }
    lines.push_back("Keyboard layout: " + (layoutID.empty() ? std::string("unknown") : layoutID) +
                    (about.empty() ? "" : " (" + about + ")"));

    appendSelfCheck(selfCheck, lines);
    appendSettings(settings, lines);
    appendCommandLog(commandLog, lines);

    heading(lines, "Mail's focused window");
    // The dump is pushed as a single entry although it may span several lines; its own breaks are
    // kept.
    lines.push_back(structureDump);

    appendCrashReports(crashReports, lines);
    return joinedLines(lines);
}

std::string DiagnosticsReport::text(const icu::TimeZone& timeZone) const {
    return noteText(timeZone) + factsText();
}

} // namespace kestrova
