#include "app/ports/ApplicationRegistration.hpp"

#include "core/support/JsonFields.hpp"

#include <limits>

namespace kestrova::ApplicationRegistration {

namespace {

constexpr const char* pidKey = "pid";
constexpr const char* identifierKey = "bundleIdentifier";
constexpr const char* pathKey = "bundlePath";

} // namespace

std::string encode(const platform::RunningApplication& application) {
    return nlohmann::json{{pidKey, application.pid},
                          {identifierKey, application.bundleIdentifier},
                          {pathKey, application.bundleLocation}}
        // A folder name need not be UTF-8; such bytes are written replaced rather than refused.
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<platform::RunningApplication> read(std::string_view bytes) {
    if (bytes.size() > maxSize) {
        return std::nullopt;
    }
    const nlohmann::json object = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    std::int64_t pid = 0;
    platform::RunningApplication application;
    if (!JsonFields::readRequired(object, pidKey, pid) ||
        !JsonFields::readRequired(object, identifierKey, application.bundleIdentifier) ||
        !JsonFields::readRequired(object, pathKey, application.bundleLocation)) {
        return std::nullopt;
    }
    if (pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    application.pid = static_cast<std::int32_t>(pid);
    return application;
}

} // namespace kestrova::ApplicationRegistration
