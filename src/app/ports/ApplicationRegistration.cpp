/*
 * Turns a running copy's registration into one JSON object and back again. Both directions share
 * the key names below, so renaming a key leaves files written under the old name unreadable.
 * Reading checks size, then shape, then field kinds, then ranges, and answers a registration only
 * when every step passes.
 */
#include "app/ports/ApplicationRegistration.hpp"

#include "core/support/JsonFields.hpp"

#include <limits>

namespace kestrova::ApplicationRegistration {

namespace {

constexpr const char* pidKey = "pid";
constexpr const char* identifierKey = "bundleIdentifier";
constexpr const char* pathKey = "bundlePath";
constexpr const char* startTimeKey = "startTime";
constexpr const char* executableKey = "executable";

} // namespace

std::string encode(const Registration& registration) {
    const platform::RunningApplication& application = registration.application;
    nlohmann::json object{{pidKey, application.pid},
                          {identifierKey, application.bundleIdentifier},
                          {pathKey, application.bundleLocation}};
    // Both members are written or neither, because `read` refuses an object that holds just one of
    // them.
    if (registration.process) {
        object[startTimeKey] = registration.process->startTime;
        object[executableKey] = registration.process->executable;
    }
    // A folder name need not be UTF-8; such bytes are written replaced rather than refused.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Registration> read(std::string_view bytes) {
    if (bytes.size() > maxSize) {
        return std::nullopt;
    }
    // With exceptions off, malformed bytes give a discarded value, which is no object, so the next
    // check refuses them too.
    const nlohmann::json object = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    // Held in 64 bits until its range is checked: 4294967297 is refused below, where narrowing it
    // first could have turned it into 1.
    std::int64_t pid = 0;
    Registration registration;
    platform::RunningApplication& application = registration.application;
    std::optional<std::int64_t> startTime;
    std::optional<std::string> executable;
    if (!JsonFields::readRequired(object, pidKey, pid) ||
        !JsonFields::readRequired(object, identifierKey, application.bundleIdentifier) ||
        !JsonFields::readRequired(object, pathKey, application.bundleLocation) ||
        !JsonFields::readOptional(object, startTimeKey, startTime) ||
        !JsonFields::readOptional(object, executableKey, executable)) {
        return std::nullopt;
    }
    // Both members absent passes and leaves `process` empty.
    if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max() ||
        startTime.has_value() != executable.has_value() || (startTime && *startTime < 0)) {
        return std::nullopt;
    }
    application.pid = static_cast<std::int32_t>(pid);
    if (startTime) {
        registration.process = Process{*startTime, std::move(*executable)};
    }
    return registration;
}

} // namespace kestrova::ApplicationRegistration
