// The shared cloud folder as other machines may leave it, made of real files: records separated by a
// line "%%", each a line "<kind> <name>" and the entry's bytes. A name is an entry at the top of the
// folder, "<folder>/<entry>" one in a folder at the top (a machine's, when its name is one), or
// "@<entry>" one in the folder of temporary files beside it. Kinds: f a file of those bytes, o the
// same made an hour old, b a file of those bytes as a binary property list's string, n as many files
// as the first byte says times eight, named the name and a number, of the rest, a a link to a good
// write outside the folder, l a link to the bytes as a path, d a folder, p a FIFO; of records naming
// one entry, the last one counts. A store reading the folder answers for each key the newest write
// of a regular file in a machine's folder (named as the key's file or as one of its writes), or the
// value of the file at the top when there is none or the top's is a record stamped later than the
// newest write's, holds the first
// keys that fit within the limits, those of the program's own (here: starting with "k") before the
// others and each by name, and removes nothing but old temporary files of values beside the folder.

#include "FuzzCheck.hpp"
#include "RunFolder.hpp"
#include "core/support/BinaryPropertyList.hpp"
#include "platform/clock/ManualClock.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/cloud/CloudWrite.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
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
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace kestrova;
using platform::CloudLimits;
using platform::DirectoryCloudStore;
namespace fs = std::filesystem;

const fs::path& root() {
    static const fuzz::RunFolder folder("kestrova-fuzz-cloud");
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
    return target && DirectoryCloudStore::keyOfWriteName(*target);
}

/// The store's own machine: its folder is left out of the input, so that the store has nothing of its
/// own to write back, replace or let expire.
constexpr std::string_view ownMachine = "O";

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.size() <= 200 &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

/// A name as a record gives it: "@<entry>", "<entry>" or "<folder>/<entry>", no folder the store's own.
bool isEntryName(std::string_view name) {
    if (name.starts_with('@')) {
        return isPlainName(name.substr(1));
    }
    const std::size_t slash = name.find('/');
    return slash == std::string_view::npos
               ? isPlainName(name)
               : isPlainName(name.substr(0, slash)) && isPlainName(name.substr(slash + 1)) &&
                     name.substr(0, slash) != ownMachine;
}

/// Where an entry named `name` lies.
fs::path pathOf(const std::string& name) {
    return name.starts_with('@') ? DirectoryCloudStore::temporaryFolder(root() / "cloud") / name.substr(1)
                                 : root() / "cloud" / name;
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
        if (head.size() < 3 || head[1] != ' ' || !isEntryName(name)) {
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

/// Makes the entry at `path`; false when it cannot be made (a link to nothing at all, an entry in
/// a folder that is none). A regular file is a link to `sameBytes` when that is a file made already
/// with the same bytes.
bool make(const fs::path& path, const Entry& entry, const fs::path* sameBytes) {
    const fs::path folder = path.parent_path();
    std::error_code error;
    // Never through a link put in a folder's place: it would make the entry outside.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    if (fs::symlink_status(folder, error).type() != fs::file_type::directory) {
        return false;
    }
    switch (entry.kind) {
    case 'f':
    case 'o': {
        if (sameBytes) {
            return ::link(sameBytes->c_str(), path.c_str()) == 0;
        }
        const platform::FileDescriptor file(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!file.isOpen() || platform::FileIO::writeAll(file.get(), entry.bytes)) {
            return false;
        }
        const auto hourAgo = std::chrono::system_clock::now() - std::chrono::hours(1);
        const std::array<timespec, 2> old{timespec{std::chrono::system_clock::to_time_t(hourAgo), 0},
                                          timespec{std::chrono::system_clock::to_time_t(hourAgo), 0}};
        return entry.kind == 'f' || ::futimens(file.get(), old.data()) == 0;
    }
    case 'a':
        return ::symlink((root() / "outside" / "secret.plist").c_str(), path.c_str()) == 0;
    case 'l':
        return ::symlink(entry.bytes.c_str(), path.c_str()) == 0;
    case 'd':
        return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
    default:
        return ::mkfifo(path.c_str(), 0600) == 0;
    }
}

/// Empties `folder`, making it when missing.
void empty(const fs::path& folder) {
    fs::create_directories(folder);
    std::vector<fs::path> present;
    for (const auto& entry : fs::directory_iterator(folder)) {
        present.push_back(entry.path());
    }
    for (const fs::path& path : present) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
}

/// Makes the folder and the one beside it empty folders holding exactly `entries`, as far as they can
/// be made, and answers those they hold.
std::map<std::string, Entry> arrange(std::map<std::string, Entry> entries) {
    empty(root() / "cloud");
    empty(DirectoryCloudStore::temporaryFolder(root() / "cloud"));
    // Files of the same bytes are links to the first: an `n` record makes a thousand.
    std::map<std::string_view, fs::path> firstWithBytes;
    for (auto entry = entries.begin(); entry != entries.end();) {
        const auto first =
            entry->second.kind == 'f' ? firstWithBytes.find(entry->second.bytes) : firstWithBytes.end();
        if (!make(pathOf(entry->first), entry->second,
                  first == firstWithBytes.end() ? nullptr : &first->second)) {
            entry = entries.erase(entry);
            continue;
        }
        if (entry->second.kind == 'f' && first == firstWithBytes.end()) {
            firstWithBytes.emplace(entry->second.bytes, pathOf(entry->first));
        }
        ++entry;
    }
    return entries;
}

/// What the folder holds for one key, as the entries made say.
struct KeyFiles {
    std::optional<platform::CloudWrite> newest;
    std::optional<PropertyList> oldLayout;
};

/// For each key, the newest write of a machine's and the value of the file at the top.
std::map<std::string, KeyFiles> filesOf(const std::map<std::string, Entry>& made) {
    // Each file read once for each length of key, machine and bytes: the files an `n` record makes
    // share them, and a value's size counts its key's length only.
    std::map<std::tuple<std::size_t, std::string, std::string>, std::optional<platform::CloudWrite>> writes;
    std::map<std::pair<std::size_t, std::string>, std::optional<PropertyList>> values;
    std::map<std::string, KeyFiles> keys;
    for (const auto& [name, entry] : made) {
        const std::size_t slash = name.find('/');
        const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
        const auto key = !entry.isRegularFile() || name.starts_with('@') ? std::nullopt
                         : slash == std::string::npos ? DirectoryCloudStore::keyOfFileName(fileName)
                                                      : DirectoryCloudStore::keyOfWriteName(fileName);
        const auto machine = slash == std::string::npos
                                 ? std::nullopt
                                 : DirectoryCloudStore::machineOfFolderName(name.substr(0, slash));
        if (!key) {
            continue;
        }
        if (slash == std::string::npos) {
            const auto [known, fresh] = values.try_emplace({key->size(), entry.bytes});
            if (fresh) {
                known->second = DirectoryCloudStore::valueOfFile(*key, entry.bytes);
            }
            keys[*key].oldLayout = known->second;
        } else if (machine) {
            const auto [known, fresh] = writes.try_emplace({key->size(), *machine, entry.bytes});
            if (fresh) {
                known->second = platform::CloudWrite::fromFile(*key, *machine, entry.bytes);
            }
            auto& newest = keys[*key].newest;
            if (known->second && (!newest || newest->stamp < known->second->stamp)) {
                newest = known->second;
            }
        }
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = root() / "cloud";
    fs::create_directories(root() / "outside");
    if (!fs::exists(root() / "outside" / "secret.plist")) {
        std::ofstream(root() / "outside" / "secret.plist")
            << *platform::CloudWrite{{1'700'000'000, "Z"}, PropertyList("secret")}.fileContents();
    }
    const std::map<std::string, Entry> made =
        arrange(entriesOf(std::string_view(reinterpret_cast<const char*>(data), size)));

    PropertyList::Dictionary held;
    {
        const auto store =
            DirectoryCloudStore::make(folder, std::string(ownMachine),
                                      std::make_shared<platform::ManualClock>(
                                          AbsoluteTime::fromSecondsSince1970(1'800'000'000), Uptime{}),
                                      std::make_shared<platform::ManualMainQueue>(), nullptr, keyRank);
        fuzz::require(store->synchronize(), "the folder could not be used");
        for (const std::string& key : store->keys()) {
            held.emplace(key, *store->object(key));
        }
    }

    // The values answered, with their sizes, in the store's order: it holds the first that fit.
    std::vector<std::pair<std::string, std::pair<PropertyList, std::size_t>>> answered;
    for (const auto& [key, files] : filesOf(made)) {
        // A record at the top is weighed by its stamp against the newest write's record.
        const auto oldStamp = files.oldLayout ? SyncStamp::fromPropertyList(*files.oldLayout) : std::nullopt;
        const auto newStamp = files.newest && files.newest->value
                                  ? SyncStamp::fromPropertyList(*files.newest->value)
                                  : std::nullopt;
        const bool oldWins =
            !files.newest || (oldStamp && newStamp.value_or(files.newest->stamp) < *oldStamp);
        std::optional<PropertyList> answer = oldWins ? files.oldLayout : files.newest->value;
        if (answer) {
            const std::size_t answerSize = CloudLimits::valueSize(key, *answer);
            answered.emplace_back(key, std::pair(std::move(*answer), answerSize));
        }
    }
    std::sort(answered.begin(), answered.end(),
              [](const auto& first, const auto& second) { return precedes(first.first, second.first); });
    CloudLimits limits;
    auto next = answered.begin();
    std::size_t heldCount = 0;
    for (; next != answered.end() && limits.admits(next->first, next->second.second); ++next) {
        const auto found = held.find(next->first);
        fuzz::require(found != held.end(), "a key that fits was left out");
        fuzz::require(found->second == next->second.first, "a value that is not the newest write's");
        limits.record(next->first, next->second.second);
        ++heldCount;
    }
    fuzz::require(held.size() == heldCount, "a key held past the first that does not fit");

    for (const auto& [name, entry] : made) {
        std::error_code error;
        const bool removed = !fs::exists(fs::symlink_status(pathOf(name), error));
        const bool leftover =
            name.starts_with('@') && entry.kind == 'o' && isLeftoverOfAValue(name.substr(1));
        fuzz::require(removed == leftover,
                      removed ? "an entry that is no old leftover was removed" : "an old leftover was kept");
    }
    return 0;
}
