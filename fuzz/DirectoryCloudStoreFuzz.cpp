// The shared cloud folder as other machines may leave it, made of real files: records separated by a
// line "%%", each a line "<kind> <name>" and the entry's bytes. Kinds: f a file of those bytes,
// o the same made an hour old, b a file of those bytes as a binary property list's string,
// n as many files as the first byte says times eight, named the name and a number, of the rest,
// a a link to a good value outside the folder, l a link to the bytes as a path, d a folder,
// p a FIFO. A store reading the folder holds only values of regular files in it, the first keys by
// name that fit within the limits, and removes nothing but old temporary files of values.

#include "FuzzCheck.hpp"
#include "core/support/BinaryPropertyList.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace kestrova;
using platform::CloudLimits;
using platform::DirectoryCloudStore;
namespace fs = std::filesystem;

const fs::path& root() {
    static const fs::path made = [] {
        std::string pattern = (fs::temp_directory_path() / "kestrova-fuzz-cloud-XXXXXX").string();
        fuzz::require(::mkdtemp(pattern.data()) != nullptr, "no folder to fuzz in");
        std::atexit([] { fs::remove_all(root()); });
        return fs::path(pattern);
    }();
    return made;
}

/// Writes a new file in place of whatever entry was there, never through a link or into a FIFO.
void writeFile(const fs::path& path, std::string_view bytes) {
    std::error_code error;
    fs::remove(path, error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Makes one record's entry; answers its kind, or nothing when the record made no entry.
std::optional<char> make(const fs::path& folder, std::string_view record) {
    const std::size_t lineEnd = record.find('\n');
    const std::string_view head = record.substr(0, lineEnd);
    const std::string_view bytes = lineEnd == std::string_view::npos ? "" : record.substr(lineEnd + 1);
    if (head.size() < 3 || head[1] != ' ') {
        return std::nullopt;
    }
    const std::string name(head.substr(2));
    if (name == "." || name == ".." || name.size() > 200 ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return std::nullopt;
    }
    const fs::path path = folder / name;
    std::error_code error;
    if (head[0] != 'n') {
        fs::remove_all(path, error);
    }
    switch (head[0]) {
    case 'f':
        writeFile(path, bytes);
        break;
    case 'o':
        writeFile(path, bytes);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1), error);
        break;
    case 'b': {
        const PropertyList::Data list = BinaryPropertyList::write(PropertyList(std::string(bytes)));
        writeFile(path, std::string(list.begin(), list.end()));
        break;
    }
    case 'n': {
        const std::size_t count =
            bytes.empty() ? 0 : static_cast<unsigned char>(bytes.front()) * std::size_t{8};
        for (std::size_t number = 0; number < count; ++number) {
            writeFile(folder / (name + std::to_string(number) + ".plist"), bytes.substr(1));
        }
        break;
    }
    case 'a':
        fs::create_symlink(root() / "outside" / "secret.plist", path, error);
        break;
    case 'l':
        fs::create_symlink(std::string(bytes), path, error);
        break;
    case 'd':
        fs::create_directory(path, error);
        break;
    case 'p':
        ::mkfifo(path.c_str(), 0600);
        break;
    default:
        return std::nullopt;
    }
    // A link to nothing at all cannot be made.
    return fs::exists(fs::symlink_status(path, error)) ? std::optional(head[0]) : std::nullopt;
}

/// The value a store may take from the entry at `path`: only a regular file's.
std::optional<PropertyList> regularValue(const fs::path& path, const std::string& key) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    const auto bytes = platform::FileIO::readWhole(path, platform::PlistConversion::maxXmlSize);
    return bytes ? DirectoryCloudStore::valueOfFile(key, *bytes) : std::nullopt;
}

bool isLeftoverOfAValue(const std::string& name) {
    const auto target = platform::FileIO::temporaryFileTarget(name);
    return target && DirectoryCloudStore::keyOfFileName(*target);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = root() / "cloud";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directories(root() / "outside");
    writeFile(root() / "outside" / "secret.plist", *platform::PlistConversion::xmlFromValue("secret"));

    std::map<std::string, char> made;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = input.find("\n%%\n");
        const std::string_view record = input.substr(0, end);
        input = end == std::string_view::npos ? "" : input.substr(end + 4);
        if (const auto kind = make(folder, record); kind && *kind != 'n') {
            made[std::string(record.substr(2, record.find('\n') - 2))] = *kind;
        }
    }

    PropertyList::Dictionary held;
    {
        const auto store =
            DirectoryCloudStore::make(folder, std::make_shared<platform::ManualMainQueue>(), nullptr);
        fuzz::require(store->synchronize(), "the folder could not be used");
        for (const std::string& key : store->keys()) {
            held.emplace(key, *store->object(key));
        }
    }

    // The values that could be held, by key: the store holds the first of them that fit.
    PropertyList::Dictionary good;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto key = DirectoryCloudStore::keyOfFileName(entry.path().filename().string());
        if (auto value = key ? regularValue(entry.path(), *key) : std::nullopt) {
            good.emplace(*key, std::move(*value));
        }
    }
    CloudLimits limits;
    auto next = good.begin();
    for (const auto& [key, value] : held) {
        fuzz::require(next != good.end() && next->first == key, "the keys held are not the first by name");
        fuzz::require(next->second == value, "a value that is not its regular file's");
        fuzz::require(limits.admits(key, CloudLimits::valueSize(key, value)), "a value past the limits");
        limits.record(key, CloudLimits::valueSize(key, value));
        ++next;
    }
    fuzz::require(next == good.end() ||
                      !limits.admits(next->first, CloudLimits::valueSize(next->first, next->second)),
                  "a key that fits was left out");

    for (const auto& [name, kind] : made) {
        std::error_code error;
        const bool removed = !fs::exists(fs::symlink_status(folder / name, error));
        fuzz::require(removed == (kind == 'o' && isLeftoverOfAValue(name)),
                      removed ? "an entry that is no old leftover was removed" : "an old leftover was kept");
    }
    return 0;
}
