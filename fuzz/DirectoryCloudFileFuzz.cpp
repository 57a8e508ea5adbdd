// Files in the shared cloud folder come from other machines: the first line is a file name, the
// rest the file's bytes. A name stands for a key only in the one spelling the store writes, and
// that key never names a path; the bytes give a value within the value limit, or nothing.

#include "FuzzCheck.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova::platform;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const auto lineEnd = input.find('\n');
    const std::string_view name = input.substr(0, lineEnd);
    const std::string_view contents = lineEnd == std::string_view::npos ? "" : input.substr(lineEnd + 1);
    const auto key = DirectoryCloudStore::keyOfFileName(name);
    if (key) {
        kestrova::fuzz::require(DirectoryCloudStore::fileName(*key) == name, "a second spelling of a key");
        kestrova::fuzz::require(key->find('/') == std::string::npos, "a key that names a path");
    }
    const auto value = DirectoryCloudStore::valueOfFile(key.value_or("k"), contents);
    if (value) {
        kestrova::fuzz::require(CloudLimits::valueSize(key.value_or("k"), *value) <=
                                    CloudLimits::maxValueBytes,
                                "a value over the limit");
    }
    return 0;
}
