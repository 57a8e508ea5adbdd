// Files in the shared cloud folder come from other machines: the first line is a file's path in the
// folder, a name at its top or "<folder>/<name>" in a machine's folder, the rest the file's bytes. A
// name stands for a key (in a machine's folder, also as a write's "<key>@<time>.plist"), and a
// folder for a machine, only in the one spelling the store writes, and
// neither names a path; the bytes give a value within the value limit, or a write of the folder's
// machine stamped with a time that reads back the same, or nothing.

#include "FuzzCheck.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/cloud/CloudWrite.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova::platform;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const auto lineEnd = input.find('\n');
    const std::string_view path = input.substr(0, lineEnd);
    const std::string_view contents = lineEnd == std::string_view::npos ? "" : input.substr(lineEnd + 1);
    const auto slash = path.find('/');
    const std::string_view folder = slash == std::string_view::npos ? "" : path.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto key = DirectoryCloudStore::keyOfFileName(name);
    if (key) {
        kestrova::fuzz::require(DirectoryCloudStore::fileName(*key) == name, "a second spelling of a key");
        kestrova::fuzz::require(key->find('/') == std::string::npos, "a key that names a path");
    }
    // In a machine's folder a name may also be a write's, "<key>@<time>.plist": the key in its one
    // spelling all the same.
    if (const auto written = DirectoryCloudStore::keyOfWriteName(name)) {
        const std::string keyName = DirectoryCloudStore::fileName(*written);
        const std::string_view stem(keyName.data(),
                                    keyName.size() - DirectoryCloudStore::fileExtension.size());
        kestrova::fuzz::require(name == keyName || (name.starts_with(stem) && name[stem.size()] == '@'),
                                "a second spelling of a written key");
        kestrova::fuzz::require(written->find('/') == std::string::npos, "a written key that names a path");
    }
    const auto machine = DirectoryCloudStore::machineOfFolderName(folder);
    if (machine) {
        kestrova::fuzz::require(DirectoryCloudStore::folderName(*machine) == folder,
                                "a second spelling of a machine");
        kestrova::fuzz::require(machine->find('/') == std::string::npos, "a machine that names a path");
    }
    const std::string keyRead = key.value_or("k");
    if (const auto value = DirectoryCloudStore::valueOfFile(keyRead, contents)) {
        kestrova::fuzz::require(CloudLimits::valueSize(keyRead, *value) <= CloudLimits::maxValueBytes,
                                "a value over the limit");
    }
    const std::string machineRead = machine.value_or("M");
    if (const auto write = CloudWrite::fromFile(keyRead, machineRead, contents)) {
        kestrova::fuzz::require(write->stamp.by == machineRead, "a write of another machine's");
        kestrova::fuzz::require(kestrova::SyncStamp::isTime(write->stamp.at), "a write stamped with no time");
        kestrova::fuzz::require(!write->value || CloudLimits::valueSize(keyRead, *write->value) <=
                                                     CloudLimits::maxValueBytes,
                                "a value over the limit");
        // Dates keep whole seconds in a file: what reads back once reads back the same ever after.
        if (const auto again = write->fileContents()) {
            const auto reread = CloudWrite::fromFile(keyRead, machineRead, *again);
            kestrova::fuzz::require(reread && reread->stamp == write->stamp &&
                                        reread->value.has_value() == write->value.has_value(),
                                    "a write that does not read back");
            const auto third = reread->fileContents();
            kestrova::fuzz::require(third && CloudWrite::fromFile(keyRead, machineRead, *third) == reread,
                                    "a write that does not read back the same");
        }
    }
    return 0;
}
