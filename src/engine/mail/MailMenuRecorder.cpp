#include "engine/mail/MailMenuRecorder.hpp"

#include "core/support/Text.hpp"
#include "platform/plist/PropertyListBytes.hpp"

#include <fmt/format.h>

namespace kestrova::MailMenuRecorder {

namespace {

constexpr std::string_view unknownVersion = "?";

std::string infoText(const PropertyList::Dictionary& info, const std::string& key) {
    const auto found = info.find(key);
    const std::string* value = found == info.end() ? nullptr : found->second.string();
    return value ? *value : std::string(unknownVersion);
}

} // namespace

std::string macOSVersion(const platform::SystemFacts& system) {
    const platform::OperatingSystemVersion version = system.operatingSystemVersion();
    std::string build = system.kernelString("kern.osversion").value_or("");
    build = build.substr(0, build.find('\0'));
    // Whatever the kernel gives is shown, so bad bytes are repaired rather than passed on.
    build = text::fromScalars(text::scalars(build));
    if (build.empty()) {
        return fmt::format("{}.{}", version.major, version.minor);
    }
    return fmt::format("{}.{} ({})", version.major, version.minor, build);
}

std::string mailVersion(const platform::FileSource& files, const std::optional<std::filesystem::path>& bundle) {
    if (!bundle) {
        return std::string(unknownVersion);
    }
    const auto bytes = files.read(*bundle / "Contents/Info.plist", platform::PropertyListBytes::maxSize);
    const auto list = bytes ? platform::PropertyListBytes::read(*bytes) : std::nullopt;
    const auto* info = list ? list->dictionary() : nullptr;
    if (!info) {
        return std::string(unknownVersion);
    }
    return fmt::format("{} ({})", infoText(*info, "CFBundleShortVersionString"), infoText(*info, "CFBundleVersion"));
}

} // namespace kestrova::MailMenuRecorder
