#pragma once

// System facts set by the test: preferences per application, languages, the system's name and
// version, and kernel strings, each answered exactly as stored.

#include "platform/system/SystemFacts.hpp"

#include <map>
#include <utility>

namespace kestrova::sim {

class FakeSystemFacts final : public platform::SystemFacts {
public:
    /// Application id and key → value.
    std::map<std::pair<std::string, std::string>, PropertyList> preferences;
    std::vector<std::string> languages{"en-US"};
    std::string name = "macOS";
    platform::OperatingSystemVersion version{15, 4, 1};
    /// Name → raw bytes.
    std::map<std::string, std::string> kernelStrings{{"kern.osversion", "24E263"}};

    std::optional<PropertyList> applicationPreference(const std::string& applicationId,
                                                      const std::string& key) const override {
        const auto found = preferences.find({applicationId, key});
        return found == preferences.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<std::string> preferredLanguages() const override { return languages; }
    std::string operatingSystemName() const override { return name; }
    platform::OperatingSystemVersion operatingSystemVersion() const override { return version; }
    std::optional<std::string> kernelString(const std::string& name) const override {
        const auto found = kernelStrings.find(name);
        return found == kernelStrings.end() ? std::nullopt : std::optional(found->second);
    }
};

} // namespace kestrova::sim
