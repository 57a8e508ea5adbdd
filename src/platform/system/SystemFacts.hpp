#pragma once

// What the system tells about itself and about other applications' settings: another
// application's preference value, the user's preferred languages, the system version and kernel
// strings by name.

#include "core/support/PropertyList.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    bool operator==(const OperatingSystemVersion&) const = default;
};

class SystemFacts {
public:
    virtual ~SystemFacts() = default;

    /// The value of `key` in the preferences of the application `applicationId`; nothing when
    /// it is not set or cannot be read.
    virtual std::optional<PropertyList> applicationPreference(const std::string& applicationId,
                                                              const std::string& key) const = 0;
    /// The user's preferred languages, most preferred first, as language tags ("de-DE").
    virtual std::vector<std::string> preferredLanguages() const = 0;
    /// What the system calls itself ("macOS", "Linux").
    virtual std::string operatingSystemName() const = 0;
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
    /// The version as the system writes it for people: the major and minor numbers ("15.4"),
    /// unless the system says more.
    virtual std::string versionText() const;
    /// The raw bytes of the kernel string `name` ("kern.osversion"); nothing when unknown.
    virtual std::optional<std::string> kernelString(const std::string& name) const = 0;
};

/// This machine: preferences are `<folder>/<applicationId>.plist` XML files, the languages come
/// from the locale environment, the name, the version and the kernel build from uname. Its version
/// text is the kernel's whole release ("6.1.0-18-amd64"), which is how Linux names its version.
class LinuxSystemFacts final : public SystemFacts {
public:
    /// Without a folder no application preference is ever set.
    explicit LinuxSystemFacts(std::optional<std::filesystem::path> preferencesFolder);

    std::optional<PropertyList> applicationPreference(const std::string& applicationId,
                                                      const std::string& key) const override;
    std::vector<std::string> preferredLanguages() const override;
    std::string operatingSystemName() const override;
    OperatingSystemVersion operatingSystemVersion() const override;
    std::string versionText() const override;
    std::optional<std::string> kernelString(const std::string& name) const override;

    /// Language tags from a locale list ("de_DE.UTF-8:fr" gives "de-DE", "fr"); "C" and "POSIX"
    /// are left out.
    static std::vector<std::string> languagesFromLocales(const std::string& locales);
    /// The leading numbers of a release text ("6.1.0-18-amd64" gives 6, 1, 0).
    static OperatingSystemVersion versionFromRelease(const std::string& release);

private:
    std::optional<std::filesystem::path> preferencesFolder_;
};

} // namespace kestrova::platform
