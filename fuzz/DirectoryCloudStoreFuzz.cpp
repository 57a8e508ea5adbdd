// The shared cloud folder as other machines may leave it, made of real files: records separated by a
// line "%%", each a line "<kind> <name>" and the entry's bytes. Kinds: f a file of those bytes,
// o the same made an hour old, b a file of those bytes as a binary property list's string,
// n as many files as the first byte says times eight, named the name and a number, of the rest,
// a a link to a good value outside the folder, l a link to the bytes as a path, d a folder,
// p a FIFO; of records naming one entry, the last one counts. A store reading the folder holds only
// values of regular files in it, the first keys that fit within the limits, those of the program's
// own (here: starting with "k") before the others and each by name, and removes nothing but old
// temporary files of values.

#include "FuzzCheck.hpp"
#include "core/support/BinaryPropertyList.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace kestrova;
using platform::CloudLimits;
using platform::DirectoryCloudStore;
namespace fs = std::filesystem;

/// The folder of one run, removed when the run ends. In memory where the system offers it: many
/// inputs make a thousand files.
class RunFolder {
public:
    RunFolder() {
        std::error_code error;
        const fs::path memory = "/dev/shm";
        const fs::path parent = fs::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0
                                    ? memory
                                    : fs::temp_directory_path();
        std::string pattern = (parent / "kestrova-fuzz-cloud-XXXXXX").string();
        fuzz::require(::mkdtemp(pattern.data()) != nullptr, "no folder to fuzz in");
        path_ = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& root() {
    static const RunFolder folder;
    return folder.path();
}

/// Keys of the program's own in two ranks, then the others.
int keyRank(std::string_view key) {
    return key.starts_with('k') ? 0 : key.starts_with('s') ? 1 : 2;
}

/// The order in which a store takes keys.
bool precedes(const std::string& first, const std::string& second) {
    return std::pair(keyRank(first), first) < std::pair(keyRank(second), second);
}

bool isLeftoverOfAValue(const std::string& name) {
    const auto target = platform::FileIO::temporaryFileTarget(name);
    return target && DirectoryCloudStore::keyOfFileName(*target);
}

/// One entry of the folder: its kind (`n` and `b` give `f`) and a file's bytes or a link's target.
struct Entry {
    char kind = 'f';
    std::string bytes;

    bool operator==(const Entry&) const = default;
    bool isRegularFile() const { return kind == 'f' || kind == 'o'; }
};

/// The entries the input's records ask for, by name.
std::map<std::string, Entry> entriesOf(std::string_view input) {
    std::map<std::string, Entry> entries;
    while (!input.empty()) {
        const std::size_t end = input.find("\n%%\n");
        const std::string_view record = input.substr(0, end);
        input = end == std::string_view::npos ? "" : input.substr(end + 4);
        const std::size_t lineEnd = record.find('\n');
        const std::string_view head = record.substr(0, lineEnd);
        const std::string_view bytes = lineEnd == std::string_view::npos ? "" : record.substr(lineEnd + 1);
        const std::string name(head.size() < 3 ? "" : head.substr(2));
        if (head.size() < 3 || head[1] != ' ' || name == "." || name == ".." || name.size() > 200 ||
            name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
            continue;
        }
        switch (head[0]) {
        case 'f':
        case 'o':
        case 'l':
            entries[name] = {head[0], std::string(bytes)};
            break;
        case 'b': {
            const PropertyList::Data list = BinaryPropertyList::write(PropertyList(std::string(bytes)));
            entries[name] = {'f', std::string(list.begin(), list.end())};
            break;
        }
        case 'n': {
            const std::size_t count =
                bytes.empty() ? 0 : static_cast<unsigned char>(bytes.front()) * std::size_t{8};
            for (std::size_t number = 0; number < count; ++number) {
                entries[name + std::to_string(number) + ".plist"] = {'f', std::string(bytes.substr(1))};
            }
            break;
        }
        case 'a':
        case 'd':
        case 'p':
            entries[name] = {head[0], ""};
            break;
        default:
            break;
        }
    }
    return entries;
}

/// Makes the entry `name` in `folder`; false when it cannot be made (a link to nothing at all). A
/// regular file is a link to `sameBytes` when that names one made already with the same bytes.
bool make(const platform::FileDescriptor& folder, const std::string& name, const Entry& entry,
          const std::string* sameBytes) {
    switch (entry.kind) {
    case 'f':
    case 'o': {
        if (sameBytes) {
            return ::linkat(folder.get(), sameBytes->c_str(), folder.get(), name.c_str(), 0) == 0;
        }
        const platform::FileDescriptor file(
            ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!file.isOpen() || platform::FileIO::writeAll(file.get(), entry.bytes)) {
            return false;
        }
        const auto hourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
        const std::array<timespec, 2> old{timespec{std::chrono::system_clock::to_time_t(hourAgo), 0},
                                          timespec{std::chrono::system_clock::to_time_t(hourAgo), 0}};
        return entry.kind == 'f' || ::futimens(file.get(), old.data()) == 0;
    }
    case 'a':
        return ::symlinkat((root() / "outside" / "secret.plist").c_str(), folder.get(), name.c_str()) == 0;
    case 'l':
        return ::symlinkat(entry.bytes.c_str(), folder.get(), name.c_str()) == 0;
    case 'd':
        return ::mkdirat(folder.get(), name.c_str(), 0700) == 0;
    default:
        return ::mkfifoat(folder.get(), name.c_str(), 0600) == 0;
    }
}

/// Makes `path` an empty folder holding exactly `entries`, as far as they can be made, and answers
/// those it holds.
std::map<std::string, Entry> arrange(const fs::path& path, std::map<std::string, Entry> entries) {
    fs::create_directories(path);
    const platform::FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    fuzz::require(folder.isOpen(), "the folder to fuzz in cannot be opened");
    std::vector<std::string> present;
    for (const auto& entry : fs::directory_iterator(path)) {
        present.push_back(entry.path().filename().string());
    }
    for (const std::string& name : present) {
        if (::unlinkat(folder.get(), name.c_str(), 0) != 0) {
            std::error_code ignored;
            fs::remove_all(path / name, ignored);
        }
    }
    // Files of the same bytes are links to the first: an `n` record makes a thousand.
    std::map<std::string_view, const std::string*> firstWithBytes;
    for (auto entry = entries.begin(); entry != entries.end();) {
        const auto first =
            entry->second.kind == 'f' ? firstWithBytes.find(entry->second.bytes) : firstWithBytes.end();
        if (!make(folder, entry->first, entry->second,
                  first == firstWithBytes.end() ? nullptr : first->second)) {
            entry = entries.erase(entry);
            continue;
        }
        if (entry->second.kind == 'f' && first == firstWithBytes.end()) {
            firstWithBytes.emplace(entry->second.bytes, &entry->first);
        }
        ++entry;
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = root() / "cloud";
    fs::create_directories(root() / "outside");
    if (!fs::exists(root() / "outside" / "secret.plist")) {
        std::ofstream(root() / "outside" / "secret.plist")
            << *platform::PlistConversion::xmlFromValue("secret");
    }
    const std::map<std::string, Entry> made =
        arrange(folder, entriesOf(std::string_view(reinterpret_cast<const char*>(data), size)));

    PropertyList::Dictionary held;
    {
        const auto store = DirectoryCloudStore::make(folder, std::make_shared<platform::ManualMainQueue>(),
                                                     nullptr, keyRank);
        fuzz::require(store->synchronize(), "the folder could not be used");
        for (const std::string& key : store->keys()) {
            held.emplace(key, *store->object(key));
        }
    }

    // The values that could be held, with their sizes, in the store's order: it holds the first of
    // them that fit. Each is read once for each length of key and bytes: the files an `n` record
    // makes share them, and a value's size counts its key's length only.
    std::map<std::pair<std::size_t, std::string>, std::optional<std::pair<PropertyList, std::size_t>>> read;
    std::vector<std::pair<std::string, std::pair<PropertyList, std::size_t>>> good;
    for (const auto& [name, entry] : made) {
        const auto key = entry.isRegularFile() ? DirectoryCloudStore::keyOfFileName(name) : std::nullopt;
        if (!key) {
            continue;
        }
        const auto [known, fresh] = read.try_emplace({key->size(), entry.bytes});
        if (const auto value = fresh ? DirectoryCloudStore::valueOfFile(*key, entry.bytes) : std::nullopt) {
            known->second.emplace(*value, CloudLimits::valueSize(*key, *value));
        }
        if (known->second) {
            good.emplace_back(*key, *known->second);
        }
    }
    std::sort(good.begin(), good.end(),
              [](const auto& first, const auto& second) { return precedes(first.first, second.first); });
    CloudLimits limits;
    auto next = good.begin();
    std::size_t heldCount = 0;
    for (; next != good.end() && limits.admits(next->first, next->second.second); ++next) {
        const auto found = held.find(next->first);
        fuzz::require(found != held.end(), "a key that fits was left out");
        fuzz::require(found->second == next->second.first, "a value that is not its regular file's");
        limits.record(next->first, next->second.second);
        ++heldCount;
    }
    fuzz::require(held.size() == heldCount, "a key held past the first that does not fit");

    for (const auto& [name, entry] : made) {
        std::error_code error;
        const bool removed = !fs::exists(fs::symlink_status(folder / name, error));
        fuzz::require(removed == (entry.kind == 'o' && isLeftoverOfAValue(name)),
                      removed ? "an entry that is no old leftover was removed" : "an old leftover was kept");
    }
    return 0;
}
