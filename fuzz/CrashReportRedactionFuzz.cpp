// Crash reports: any text redacts without a crash into a report within a fixed multiple of its
// size, and each message that survives redaction is one that redaction leaves as it is.

#include "FuzzCheck.hpp"
#include "core/diagnostics/CrashReportRedaction.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

/// What redaction lets through: "(hidden)", a fixed message, or text that holds a marker.
bool isAllowed(std::string_view message) {
    using namespace kestrova::CrashReportRedaction;
    if (message == hidden || fixedMessages().contains(message)) {
        return true;
    }
    for (const std::string_view marker : messageMarkers) {
        if (message.find(marker) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const std::string message = CrashReportRedaction::redactMessage(text);
    fuzz::require(isAllowed(message), "a message passes redaction without a fixed text or a marker");
    fuzz::require(CrashReportRedaction::redactMessage(message) == message,
                  "a redacted message changes again");
    fuzz::require(CrashReportRedaction::redact(text).size() <= 64 + 16 * size,
                  "a redacted report grows out of bounds");
    return 0;
}
