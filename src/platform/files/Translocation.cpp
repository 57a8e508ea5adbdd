#include "platform/files/Translocation.hpp"

namespace kestrova::platform::Translocation {

std::filesystem::path originalLocation(const std::filesystem::path& path) {
    // Linux never translocates an application and has no library to ask, so every path is its own
    // true location.
    return path;
}

} // namespace kestrova::platform::Translocation
