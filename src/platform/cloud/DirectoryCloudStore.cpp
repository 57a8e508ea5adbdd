#include "platform/cloud/DirectoryCloudStore.hpp"

#include "core/stamps/SyncClock.hpp"
#include "platform/defaults/DefaultsChange.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/UserFolder.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "platform/plist/PropertyListBytes.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrova::platform {
namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";
// What a sync engine puts in the name of the copy it makes of a file two machines changed.
constexpr std::string_view conflictCopyMark = ".sync-conflict-";
constexpr std::string_view misnamedWrite = "named as a write of a key but no write's name";

bool isPlain(char character) {
    return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
           (character >= '0' && character <= '9') || character == '-' || character == '_' || character == '.';
}

std::optional<int> hexValue(char digit) {
    const auto position = hexDigits.find(digit);
    return position == std::string_view::npos ? std::nullopt : std::optional(static_cast<int>(position));
}

std::string percentEncoded(std::string_view text) {
    std::string name;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char character = text[index];
        if (isPlain(character) && !(index == 0 && character == '.')) {
            name.push_back(character);
        } else {
            const auto byte = static_cast<unsigned char>(character);
            name += {'%', hexDigits[byte >> 4], hexDigits[byte & 0xF]};
        }
    }
    return name;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded.push_back(text[index]);
            continue;
        }
        const auto high = index + 2 < text.size() ? hexValue(text[index + 1]) : std::nullopt;
        const auto low = high ? hexValue(text[index + 2]) : std::nullopt;
        if (!low) {
            return std::nullopt;
        }
        decoded.push_back(static_cast<char>(*high * 16 + *low));
        index += 2;
    }
    return decoded;
}

/// A key or machine id the store can write under and read back: within the key limit, nothing a
/// path is made of, and no name of a sync engine's conflict copy.
bool isStorableName(std::string_view name) {
    return !name.empty() && name.size() <= CloudLimits::maxKeyBytes &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name.find(conflictCopyMark) == std::string_view::npos;
}

/// The name `encoded` stands for; nothing unless it is the one spelling the store writes, so that
/// no other name can stand for the same key or machine.
std::optional<std::string> decodedName(std::string_view encoded) {
    std::optional<std::string> name = percentDecoded(encoded);
    if (!name || !isStorableName(*name) || percentEncoded(*name) != encoded) {
        return std::nullopt;
    }
    return name;
}

/// A folder opened to read its entries, or why it is not.
struct OpenFolder {
    FileDescriptor fd;
    /// Gone, or no folder: its entries are gone too. Otherwise an unopened folder may still hold them.
    bool gone = false;
    /// Why it is not open.
    int error = 0;
};

/// Opens `path` below the folder `parent` (or the current folder); through a link only when `follow`.
OpenFolder openFolder(int parent, const std::filesystem::path& path, bool follow) {
    FileDescriptor fd(
        ::openat(parent, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    const int error = fd.isOpen() ? 0 : errno;
    const bool gone = error == ENOENT || error == ENOTDIR || error == ELOOP;
    return {std::move(fd), gone, error};
}

struct FileBytes {
    bool exists = false;
    /// Nothing while the file cannot be read whole within the file size limit.
    std::optional<std::string> bytes;
    /// Whether the file may hold anything: it could not be read for want of the process's means, or
    /// its folder could not be opened, so what it holds is unknown, not damaged.
    bool unread = false;
    /// Whether it could not be read for want of the process's means, which come back by themselves.
    bool shortage = false;
};

/// Whether a call failed for want of the process's means, not for anything in the file.
bool isTransient(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS || error == EINTR;
}

/// The entry `name` of `folder`: never through a link, and never waiting on a FIFO in its place.
FileBytes readEntry(const OpenFolder& folder, const std::string& name) {
    if (!folder.fd.isOpen()) {
        return {!folder.gone, std::nullopt, !folder.gone, isTransient(folder.error)};
    }
    const FileDescriptor file(
        ::openat(folder.fd.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        const int error = errno;
        return error == ENOENT || error == ENOTDIR
                   ? FileBytes{}
                   : FileBytes{true, std::nullopt, isTransient(error), isTransient(error)};
    }
    errno = 0;
    std::optional<std::string> bytes = FileIO::readWhole(file, PlistConversion::maxXmlSize);
    const bool unread = !bytes && isTransient(errno);
    return {true, std::move(bytes), unread, unread};
}

/// Puts a new file `name` holding `bytes` in `folder` (open as `folderFd`), whole or not at all,
/// through a file no engine carries: an unnamed file on the folder's own file system linked into
/// place. Where the file system has none, a temporary file in `temporaryFolder` renamed into place,
/// or beside the new file where that is another file system.
std::error_code placeNewFile(const std::filesystem::path& folder, int folderFd, const std::string& name,
                             std::string_view bytes, const std::filesystem::path& temporaryFolder) {
    auto throughATemporaryFile = [&] {
        const std::error_code error = FileIO::replaceAtomically(folder / name, bytes, temporaryFolder);
        return error == std::errc::cross_device_link ? FileIO::replaceAtomically(folder / name, bytes)
                                                     : error;
    };
    FileDescriptor fd(::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd.isOpen()) {
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? throughATemporaryFile()
                                                                         : FileIO::lastError();
    }
    if (std::error_code error = FileIO::writeAll(fd.get(), bytes)) {
        return error;
    }
    if (::fsync(fd.get()) != 0) {
        return FileIO::lastError();
    }
    const std::string self = fmt::format("/proc/self/fd/{}", fd.get());
    auto link = [&] { return ::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW); };
    // A file of that name is one this store writes back over: a damaged copy of the same write.
    if (link() != 0 && (errno != EEXIST || ::unlinkat(folderFd, name.c_str(), 0) != 0 || link() != 0)) {
        // Without the process file system the unnamed file cannot be named.
        return errno == ENOENT ? throughATemporaryFile() : FileIO::lastError();
    }
    ::fsync(folderFd);
    return {};
}

/// Moves `path` into a new folder of its own in `temporaryFolder`; answers where it went, or why it
/// could not.
std::string moveAside(const std::filesystem::path& path, const std::filesystem::path& temporaryFolder) {
    std::string aside = (temporaryFolder / "aside-XXXXXX").string();
    if (!FileIO::makeFolders(temporaryFolder) || ::mkdtemp(aside.data()) == nullptr) {
        return "left in place: " + FileIO::lastError().message();
    }
    const std::filesystem::path target = std::filesystem::path(aside) / path.filename();
    if (::rename(path.c_str(), target.c_str()) != 0) {
        const std::error_code error = FileIO::lastError();
        ::rmdir(aside.c_str());
        return "left in place: " + error.message();
    }
    return "moved to " + target.string();
}

/// Whether `path` is the temporary file of a write of a value that has been left long enough for
/// no writer to be at work on it still.
bool isLeftover(const std::filesystem::path& path) {
    const auto target = FileIO::temporaryFileTarget(path.filename().string());
    struct stat status {};
    return target && DirectoryCloudStore::keyOfWriteName(*target) && ::lstat(path.c_str(), &status) == 0 &&
           S_ISREG(status.st_mode) &&
           static_cast<double>(::time(nullptr) - status.st_mtime) >=
               DirectoryCloudStore::leftoverAge.inSeconds();
}

/// Whether `name` in a machine's folder is a key's and "@" but no name of a write: nothing this
/// program writes, whereas engines' temporaries are hidden and their conflict copies say so.
bool isMisnamedWrite(std::string_view name) {
    const auto at = name.find('@');
    return !name.starts_with('.') && at != std::string_view::npos &&
           name.find(conflictCopyMark) == std::string_view::npos && decodedName(name.substr(0, at)) &&
           !DirectoryCloudStore::keyOfWriteName(name);
}

/// The stamp a write's value holds as a record of its own; the write's stamp for any other value and
/// for a removal.
SyncStamp recordStamp(const CloudWrite& write) {
    std::optional<SyncStamp> inner = write.value ? SyncStamp::fromPropertyList(*write.value) : std::nullopt;
    return inner ? std::move(*inner) : write.stamp;
}

/// The names of the entries of `folder` and their types, never through a link; `failure`, when
/// given, takes why they could not all be read.
std::vector<std::pair<std::string, std::filesystem::file_type>>
entriesOf(const std::filesystem::path& folder, std::error_code* failure = nullptr) {
    std::vector<std::pair<std::string, std::filesystem::file_type>> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code typeError;
        entries.emplace_back(entry->path().filename().string(), entry->symlink_status(typeError).type());
    }
    if (failure) {
        *failure = error;
    }
    return entries;
}

/// The time a write's name carries; nothing for a name without one.
std::optional<double> timeOfWriteName(std::string_view name) {
    const auto at = name.rfind('@');
    if (at == std::string_view::npos || !name.ends_with(DirectoryCloudStore::fileExtension)) {
        return std::nullopt;
    }
    const std::string time(
        name.substr(at + 1, name.size() - at - 1 - DirectoryCloudStore::fileExtension.size()));
    char* end = nullptr;
    const double seconds = std::strtod(time.c_str(), &end);
    return !time.empty() && end == time.c_str() + time.size() ? std::optional(seconds) : std::nullopt;
}

} // namespace

const CloudWrite* DirectoryCloudStore::KeyWrites::newest() const {
    const CloudWrite* newest = nullptr;
    for (const auto& [machine, write] : machines) {
        if (!newest || newest->stamp < write.stamp) {
            newest = &write;
        }
    }
    return newest;
}

std::optional<PropertyList> DirectoryCloudStore::KeyWrites::answer() const {
    const CloudWrite* write = newest();
    const std::optional<SyncStamp> old = oldLayout ? SyncStamp::fromPropertyList(*oldLayout) : std::nullopt;
    return !write || (old && recordStamp(*write) < *old) ? oldLayout : write->value;
}

std::optional<std::filesystem::path>
DirectoryCloudStore::resolveFolder(std::optional<std::string_view> xdgDataHome,
                                   std::optional<std::string_view> home) {
    const auto folder = UserFolder::resolve(xdgDataHome, home, ".local/share");
    return folder ? std::optional(*folder / "cloud") : std::nullopt;
}

const std::optional<std::filesystem::path>& DirectoryCloudStore::standardFolder() {
    static const std::optional<std::filesystem::path> folder =
        resolveFolder(UserFolder::environment("XDG_DATA_HOME"), UserFolder::environment("HOME"));
    return folder;
}

std::filesystem::path DirectoryCloudStore::temporaryFolder(const std::filesystem::path& folder) {
    std::filesystem::path normal = folder.lexically_normal();
    if (normal.filename().empty()) {
        normal = normal.parent_path();
    }
    return normal.parent_path() / (normal.filename().string() + "-temporary");
}

std::string DirectoryCloudStore::fileName(std::string_view key) {
    return percentEncoded(key) + std::string(fileExtension);
}

std::optional<std::string> DirectoryCloudStore::keyOfFileName(std::string_view name) {
    return name.ends_with(fileExtension) ? decodedName(name.substr(0, name.size() - fileExtension.size()))
                                         : std::nullopt;
}

std::string DirectoryCloudStore::writeFileName(std::string_view key, const SyncStamp& stamp) {
    // Microseconds tell apart any two writes of a key by one machine, which are a step apart.
    return fmt::format("{}@{:.6f}{}", percentEncoded(key), stamp.at, fileExtension);
}

std::optional<std::string> DirectoryCloudStore::keyOfWriteName(std::string_view name) {
    if (!name.ends_with(fileExtension)) {
        return std::nullopt;
    }
    const std::string_view stem = name.substr(0, name.size() - fileExtension.size());
    const auto at = stem.find('@');
    if (at == std::string_view::npos) {
        return decodedName(stem);
    }
    const std::string_view time = stem.substr(at + 1);
    const bool isTime = !time.empty() && std::all_of(time.begin(), time.end(), [](char character) {
        return (character >= '0' && character <= '9') || character == '.';
    });
    return isTime ? decodedName(stem.substr(0, at)) : std::nullopt;
}

std::optional<std::string> DirectoryCloudStore::folderName(std::string_view machineID) {
    return isStorableName(machineID) ? std::optional(percentEncoded(machineID)) : std::nullopt;
}

std::optional<std::string> DirectoryCloudStore::machineOfFolderName(std::string_view name) {
    return decodedName(name);
}

std::optional<PropertyList> DirectoryCloudStore::valueOfFile(std::string_view key, std::string_view bytes) {
    auto value = bytes.size() <= PlistConversion::maxXmlSize ? PropertyListBytes::read(bytes) : std::nullopt;
    if (!value || CloudLimits::valueSize(key, *value) > CloudLimits::maxValueBytes) {
        return std::nullopt;
    }
    return value;
}

std::shared_ptr<DirectoryCloudStore>
DirectoryCloudStore::make(std::filesystem::path folder, std::string machineID, std::shared_ptr<Clock> clock,
                          std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<SystemLog> log,
                          KeyRank keyRank, ValueCheck valueCheck) {
    return std::make_shared<DirectoryCloudStore>(Passkey{}, std::move(folder), std::move(machineID),
                                                 std::move(clock), std::move(mainQueue), std::move(log),
                                                 std::move(keyRank), std::move(valueCheck));
}

DirectoryCloudStore::DirectoryCloudStore(Passkey, std::filesystem::path folder, std::string machineID,
                                         std::shared_ptr<Clock> clock, std::shared_ptr<MainQueue> mainQueue,
                                         std::shared_ptr<SystemLog> log, KeyRank keyRank,
                                         ValueCheck valueCheck)
    : folder_(std::move(folder)), temporaryFolder_(temporaryFolder(folder_)),
      machineID_(std::move(machineID)), clock_(std::move(clock)), mainQueue_(std::move(mainQueue)),
      log_(std::move(log)), keyRank_(std::move(keyRank)),
      valueCheck_(std::move(valueCheck)), machines_{machineID_} {}

std::optional<PropertyList> DirectoryCloudStore::object(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> DirectoryCloudStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& [key, value] : values_) {
        keys.push_back(key);
    }
    return keys;
}

bool DirectoryCloudStore::set(const PropertyList& value, const std::string& key) {
    std::lock_guard lock(mutex_);
    const std::optional<PropertyList> answered = isStorableName(key) ? refresh(key) : std::nullopt;
    const std::optional<std::string> contents =
        isStorableName(key) ? stamped(key, value).fileContents() : std::nullopt;
    // What any store reading the file will find (dates keep whole seconds), so that the watch
    // takes this write for no change; nothing when no store could read it back.
    const auto stored = contents ? CloudWrite::fromFile(key, machineID_, *contents) : std::nullopt;
    if (!stored || !admits(key, CloudLimits::valueSize(key, *stored->value))) {
        post(CloudChangeReason::quotaViolation, {key});
        return false;
    }
    if (answered == stored->value) {
        cache(key, answered);
        return true;
    }
    const Written written = write(key, *stored);
    if (!written.changed.empty()) {
        post(CloudChangeReason::server, written.changed);
    }
    return written.held;
}

void DirectoryCloudStore::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!isStorableName(key)) {
        return;
    }
    if (refresh(key)) {
        write(key, stamped(key, std::nullopt));
    } else {
        cache(key, std::nullopt);
    }
}

CloudWrite DirectoryCloudStore::stamped(const std::string& key, std::optional<PropertyList> value) const {
    std::vector<SyncStamp> held;
    if (const auto own = ownLatest_.find(key); own != ownLatest_.end()) {
        held.push_back(own->second);
    }
    if (const auto writes = writes_.find(key); writes != writes_.end()) {
        if (const CloudWrite* newest = writes->second.newest()) {
            held.push_back(newest->stamp);
        }
        const std::optional<PropertyList>& old = writes->second.oldLayout;
        if (auto stamp = old ? SyncStamp::fromPropertyList(*old) : std::nullopt) {
            held.push_back(std::move(*stamp));
        }
    }
    return {{SyncClock::changeTime(SyncClock::latest(held), clock_->wallDate()), machineID_},
            std::move(value)};
}

DirectoryCloudStore::Written DirectoryCloudStore::write(const std::string& key, const CloudWrite& own) {
    const std::size_t size = own.value ? CloudLimits::valueSize(key, *own.value) : 0;
    // A key that does not fit beside those held, or is not held past the limits, pushes out keys
    // that rank after it: the folder is read whole to drop them, as every store reading it will.
    const bool readWhole =
        own.value && (!limits_.admits(key, size) || (firstIgnoredRank_ && !values_.contains(key)));
    if (const std::optional<Duration> wait = readWhole ? std::nullopt : turnOf(key)) {
        // Held and answered at once; its file follows in its turn, with the latest value by then.
        writes_[key].machines.insert_or_assign(machineID_, own);
        cache(key, own.value);
        unwritten_.insert(key);
        queueUnwritten(*wait);
        return {true, {}};
    }
    if (const std::error_code error = writeOwn(key, own)) {
        // Once for each cause, not for each key and each try.
        tellOnce("write " + error.message(),
                 fmt::format("The value of {} could not be {} {}: {}", key,
                             own.value ? "saved in" : "removed from", folder_.string(), error.message()));
        return {};
    }
    {
        const std::lock_guard lock(toldMutex_);
        std::erase_if(told_, [](const std::string& fault) { return fault.starts_with("write "); });
    }
    writes_[key].machines.insert_or_assign(machineID_, own);
    if (!readWhole) {
        cache(key, own.value);
        return {true, {}};
    }
    Written written{false, readFolder()};
    std::erase(written.changed, key);
    written.held = values_.contains(key);
    if (!written.held) {
        post(CloudChangeReason::quotaViolation, {key});
    }
    return written;
}

std::filesystem::path DirectoryCloudStore::ownFolder() const {
    return folder_ / percentEncoded(machineID_);
}

std::error_code DirectoryCloudStore::writeOwn(const std::string& key, const CloudWrite& write) {
    const std::optional<std::string> contents = write.fileContents();
    if (!contents) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (!makeOwnFolder()) {
        return FileIO::lastError();
    }
    // Never into a folder a link was put in the place of.
    const OpenFolder folder = openFolder(AT_FDCWD, ownFolder(), false);
    if (!folder.fd.isOpen()) {
        return FileIO::lastError();
    }
    const std::string name = writeFileName(key, write.stamp);
    // The temporary folder beside the shared one only serves a file system without unnamed files.
    FileIO::makeFolders(temporaryFolder_);
    if (const std::error_code error =
            placeNewFile(ownFolder(), folder.fd.get(), name, *contents, temporaryFolder_)) {
        return error;
    }
    names_[key][machineID_].insert(name);
    lastOwnWrite_.insert_or_assign(key, clock_->uptime());
    unwritten_.erase(key);
    if (const auto latest = ownLatest_.find(key);
        latest == ownLatest_.end() || latest->second < write.stamp) {
        ownLatest_.insert_or_assign(key, write.stamp);
    }
    keepOwnFiles(key, name);
    return {};
}

void DirectoryCloudStore::removeOwnFiles(const std::string& key) {
    ownFiles_.erase(key);
    keepOwnFiles(key, {});
}

void DirectoryCloudStore::keepOwnFiles(const std::string& key, const std::string& newest,
                                       const std::vector<std::string>& found,
                                       std::optional<double> replacedAt) {
    const Uptime now = clock_->uptime();
    auto [entry, fresh] = ownFiles_.try_emplace(key);
    OwnFiles& files = entry->second;
    if (fresh) {
        // A store that starts cannot know how long the writes it finds have been replaced by this
        // run's clock; their names tell it by the stamps' clock.
        for (const std::string& name : found) {
            if (name != newest) {
                files.replaced.emplace(name, now);
                files.found.insert(name);
            }
        }
    } else if (files.standing != newest && !files.standing.empty()) {
        files.replaced.emplace(files.standing, now);
    }
    files.standing = newest;
    // A replaced write that stands again, its replacement gone, is waited on no more.
    files.replaced.erase(newest);
    std::set<std::string>& own = names_[key][machineID_];
    // Newest first, each with the time of the write that replaced it: the next of its own, or,
    // for the newest when none stands, the other machine's that did.
    std::vector<std::pair<double, std::string>> byTime;
    for (const std::string& name : own) {
        byTime.emplace_back(timeOfWriteName(name).value_or(0), name);
    }
    std::sort(byTime.begin(), byTime.end(), std::greater<>());
    const double reading = SyncClock::reading(clock_->wallDate());
    if (!replacedAt && files.standing.empty()) {
        const auto writes = writes_.find(key);
        const CloudWrite* other = writes != writes_.end() ? writes->second.newest() : nullptr;
        replacedAt = other ? std::optional(other->stamp.at) : std::nullopt;
    }
    double replacedTime = replacedAt.value_or(reading);
    std::size_t kept = 0;
    std::optional<Duration> nextDrop;
    for (const auto& [time, name] : byTime) {
        const double replacedSince = std::exchange(replacedTime, time);
        if (name == files.standing) {
            continue;
        }
        // Gone once either clock says its time is over: this run's, which no clock change
        // moves, or the stamps', which outlives every restart; and of those a start found, only
        // the few newest stay, however often the program restarts.
        const auto replaced = files.replaced.find(name);
        const double left =
            replaced == files.replaced.end()
                ? 0
                : std::min(carryTime.inSeconds() - (now.seconds() - replaced->second.seconds()),
                           carryTime.inSeconds() - (reading - replacedSince));
        if (left > 0 && (kept < keptWrites || !files.found.contains(name))) {
            ++kept;
            nextDrop = std::min(nextDrop.value_or(carryTime), Duration::seconds(left));
            continue;
        }
        ::unlink((ownFolder() / name).c_str());
        own.erase(name);
    }
    std::erase_if(files.replaced, [&own](const auto& replaced) { return !own.contains(replaced.first); });
    std::erase_if(files.found, [&own](const std::string& name) { return !own.contains(name); });
    if (files.standing.empty() && files.replaced.empty()) {
        ownFiles_.erase(entry);
        return;
    }
    if (nextDrop && !std::exchange(dropQueued_, true)) {
        mainQueue_->asyncAfter(*nextDrop, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                std::lock_guard lock(self->mutex_);
                self->dropQueued_ = false;
                self->dropCarried();
            }
        });
    }
}

DirectoryCloudStore::~DirectoryCloudStore() {
    finishWrites();
}

void DirectoryCloudStore::finishWrites() {
    std::lock_guard lock(mutex_);
    writeUnwritten(true);
}

std::optional<Duration> DirectoryCloudStore::turnOf(const std::string& key) const {
    const auto files = ownFiles_.find(key);
    const auto last = lastOwnWrite_.find(key);
    if (files == ownFiles_.end() || files->second.replaced.size() < 2 || last == lastOwnWrite_.end()) {
        return std::nullopt;
    }
    const double since = clock_->uptime().seconds() - last->second.seconds();
    if (since >= writeSpacing.inSeconds()) {
        return std::nullopt;
    }
    return Duration::seconds(writeSpacing.inSeconds() - since);
}

void DirectoryCloudStore::queueUnwritten(Duration wait) {
    if (std::exchange(unwrittenQueued_, true)) {
        return;
    }
    mainQueue_->asyncAfter(wait, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->unwrittenQueued_ = false;
            self->writeUnwritten(false);
        }
    });
}

void DirectoryCloudStore::writeUnwritten(bool now) {
    std::optional<Duration> next;
    for (const std::string& key : std::set<std::string>(unwritten_)) {
        const auto writes = writes_.find(key);
        const CloudWrite* own = nullptr;
        if (writes != writes_.end()) {
            const auto found = writes->second.machines.find(machineID_);
            own = found != writes->second.machines.end() ? &found->second : nullptr;
        }
        if (!own || own != writes->second.newest()) {
            // Replaced meanwhile by another machine's: nothing of its own is left to write.
            unwritten_.erase(key);
        } else if (const std::optional<Duration> wait = now ? std::nullopt : turnOf(key)) {
            next = std::min(next.value_or(*wait), *wait);
        } else if (const std::error_code error = writeOwn(key, CloudWrite(*own))) {
            unwritten_.erase(key);
            tellOnce("write " + error.message(), fmt::format("The value of {} could not be saved in {}: {}",
                                                             key, folder_.string(), error.message()));
        }
    }
    if (next) {
        queueUnwritten(*next);
    }
}

void DirectoryCloudStore::dropCarried() {
    std::vector<std::pair<std::string, std::string>> standing;
    for (const auto& [key, files] : ownFiles_) {
        if (!files.replaced.empty()) {
            standing.emplace_back(key, files.standing);
        }
    }
    for (const auto& [key, name] : standing) {
        keepOwnFiles(key, name);
    }
}

void DirectoryCloudStore::clearOwnEntry(const std::string& name, const std::string& why) {
    const std::filesystem::path path = ownFolder() / name;
    std::error_code error;
    const bool isFolder =
        std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
    std::string done = "removed";
    if (!isFolder) {
        ::unlink(path.c_str());
    } else if (::rmdir(path.c_str()) != 0) {
        // A folder that holds anything is moved aside whole, not emptied.
        done = moveAside(path, temporaryFolder_);
    }
    tellOnce("entry " + name + why,
             fmt::format("{} in this machine's folder of {} is {}; {}.", name, folder_.string(), why, done));
}

bool DirectoryCloudStore::makeOwnFolder() {
    const std::filesystem::path folder = ownFolder();
    std::error_code error;
    const auto type = std::filesystem::symlink_status(folder, error).type();
    if (type != std::filesystem::file_type::directory && type != std::filesystem::file_type::not_found) {
        // Nothing but this program writes there: what stands in the place of its folder is moved
        // aside, so that its writes go on.
        std::string done = moveAside(folder, temporaryFolder_);
        if (done.starts_with("left") && ::unlink(folder.c_str()) == 0) {
            done = "removed";
        }
        tellOnce("own folder",
                 fmt::format("{} was no folder; {}, and this machine's folder made in its place.",
                             folder.string(), done));
    }
    return FileIO::makeFolders(folder_) && FileIO::makeFolders(folder);
}

bool DirectoryCloudStore::synchronize() {
    if (!folderName(machineID_) || !ensureFolder()) {
        return false;
    }
    if (!watch_) {
        // Watch first, then read, so that no change falls between the two unnoticed.
        watch_ = std::make_unique<FolderWatch>(
            folder_, folder_.string(),
            [this](const std::vector<std::string>& names, bool rescan) { noticed(names, rescan); },
            [this](const std::string& message) { tellOnce("watch " + message, message); },
            FolderWatch::Depth::subfolderEntries);
        {
            // The first read reports nothing: nothing was held before it.
            std::lock_guard lock(mutex_);
            readFolder();
            retryIfShort();
        }
        watch_->start();
        return true;
    }
    std::lock_guard lock(mutex_);
    if (const std::vector<std::string> changed = readFolder(); !changed.empty()) {
        post(CloudChangeReason::server, changed);
    }
    retryIfShort();
    return true;
}

void DirectoryCloudStore::retryIfShort() {
    // What could not be read is read again once the means are back, whether or not it changes.
    if (std::exchange(shortOfMeans_, false) && watch_) {
        tellOnce("short of means",
                 fmt::format("Reading {} was cut short for want of file descriptors or memory; it is read "
                             "again as soon as they are back.",
                             folder_.string()));
        watch_->rescanLater();
    }
}

bool DirectoryCloudStore::ensureFolder() {
    if (!FileIO::makeFolders(folder_) || ::access(folder_.c_str(), R_OK | W_OK | X_OK) != 0) {
        return false;
    }
    // An engine's hub may refuse a folder others can read (a Unison hub exits with 1), and what it
    // holds is this user's alone.
    struct stat status {};
    if (::stat(folder_.c_str(), &status) == 0 && (status.st_mode & 077) != 0 &&
        ::chmod(folder_.c_str(), status.st_mode & 07700) != 0) {
        tellOnce("folder mode",
                 fmt::format("{} is open to others (mode {:o}) and could not be made this user's "
                             "alone: {}.",
                             folder_.string(), status.st_mode & 07777, FileIO::lastError().message()));
    }
    return true;
}

std::optional<PropertyList> DirectoryCloudStore::refresh(const std::string& key) {
    KeyWrites held;
    const auto found = writes_.find(key);
    const bool known = found != writes_.end();
    if (known) {
        held = std::move(found->second);
        writes_.erase(found);
    }
    KeyWrites read;
    const OpenFolder top = openFolder(AT_FDCWD, folder_, true);
    const FileBytes oldFile = readEntry(top, fileName(key));
    if (oldFile.exists) {
        auto value = oldFile.bytes ? valueOfFile(key, *oldFile.bytes) : std::nullopt;
        if (oldFile.bytes && !value) {
            tellPassedOver(fileName(key), "at the top");
        }
        read.oldLayout = value ? std::move(value) : std::move(held.oldLayout);
    }
    std::map<std::string, std::set<std::string>>& names = names_[key];
    const auto latest = ownLatest_.find(key);
    // A write it never made that no store of the program could have made either.
    const auto madeByTheProgram = [&](const CloudWrite& write) {
        return !write.value || !valueCheck_ ||
               (latest != ownLatest_.end() && !(latest->second < write.stamp)) ||
               valueCheck_(key, *write.value);
    };
    // Its own writes on disk, newest last.
    std::map<SyncStamp, std::string> ownWrites;
    std::optional<CloudWrite> ownOnDisk;
    bool ownUnread = false;
    for (const std::string& machine : machines_) {
        const bool isOwn = machine == machineID_;
        const OpenFolder folder = top.fd.isOpen() ? openFolder(top.fd.get(), percentEncoded(machine), false)
                                                  : OpenFolder{FileDescriptor(), top.gone};
        std::set<std::string>& files = names[machine];
        std::optional<CloudWrite> newest;
        bool standing = false;
        for (auto name = files.begin(); name != files.end();) {
            const FileBytes file = readEntry(folder, *name);
            shortOfMeans_ = shortOfMeans_ || file.shortage;
            auto write = file.bytes ? CloudWrite::fromFile(key, *file.bytes) : std::nullopt;
            if (!file.exists) {
                name = files.erase(name);
                continue;
            }
            if (!isOwn && file.bytes && !(write && write->stamp.by == machine)) {
                tellPassedOver(*name, fmt::format("in the folder of the machine {:?}", machine));
            }
            if (isOwn && file.unread) {
                // What it holds is unknown: nothing of its own is judged by it.
                ownUnread = true;
            } else if (isOwn && (!write || write->stamp.by != machineID_ || !madeByTheProgram(*write))) {
                clearOwnEntry(*name, !write ? std::string("no write of this machine's")
                                     : write->stamp.by != machineID_
                                         ? fmt::format("a write of another machine's, {:?}", write->stamp.by)
                                         : std::string("a write of a value of no kind its key holds"));
                name = files.erase(name);
                continue;
            }
            standing = true;
            if (write && write->stamp.by == machine) {
                if (isOwn) {
                    ownWrites.insert_or_assign(write->stamp, *name);
                } else if (*name == fileName(key)) {
                    read.earlierLayout.insert_or_assign(machine, *write);
                }
                if (!newest || newest->stamp < write->stamp) {
                    newest = std::move(write);
                }
            }
            ++name;
        }
        const auto before = held.machines.find(machine);
        if (isOwn) {
            ownOnDisk = std::move(newest);
        } else if (newest) {
            read.machines.emplace(machine, std::move(*newest));
        } else if (standing && before != held.machines.end()) {
            // Damaged while an engine writes it, perhaps: the write read last stands.
            read.machines.emplace(machine, std::move(before->second));
        }
    }
    const std::string ownName = ownWrites.empty() ? std::string() : ownWrites.rbegin()->second;
    std::vector<std::string> ownNames;
    for (const auto& [stamp, name] : ownWrites) {
        ownNames.push_back(name);
    }

    // This machine's file holds what this store wrote last, unless another store of this machine's
    // wrote after it.
    const auto ownHeld = held.machines.find(machineID_);
    const bool haveOwn = ownHeld != held.machines.end();
    if (readOnce_ && ownOnDisk && (latest == ownLatest_.end() || latest->second < ownOnDisk->stamp)) {
        idSharedElsewhere_ = true;
        tellOnce("another writer",
                 fmt::format("A write of {} in this machine's folder of {} was made by no store "
                             "of this machine's: another machine uses its id, {:?}.",
                             key, folder_.string(), machineID_));
    }
    const bool oldLayoutChanged =
        read.oldLayout && read.oldLayout != held.oldLayout && SyncStamp::fromPropertyList(*read.oldLayout);
    const bool earlierLayoutChanged =
        std::any_of(read.earlierLayout.begin(), read.earlierLayout.end(), [&](const auto& machineWrite) {
            const auto before = held.earlierLayout.find(machineWrite.first);
            return before == held.earlierLayout.end() || before->second != machineWrite.second;
        });
    if (known && (oldLayoutChanged || earlierLayoutChanged) && (haveOwn || ownOnDisk)) {
        // Written by an earlier version, after this machine wrote the key: that version never reads
        // this machine's writes, so it never gets this machine's changes.
        earlierVersionWrites_ = true;
        tellOnce("earlier version",
                 fmt::format("The file of {} {} of {} changed after this machine wrote "
                             "the key: another machine runs an earlier version of Kestrova "
                             "and does not get this machine's changes until it is updated.",
                             key, oldLayoutChanged ? "at the top" : "in another machine's folder",
                             folder_.string()));
        post(CloudChangeReason::server, {key});
    }
    if (ownOnDisk && (latest == ownLatest_.end() || latest->second < ownOnDisk->stamp)) {
        ownLatest_.insert_or_assign(key, ownOnDisk->stamp);
    }
    const bool behind = haveOwn && !ownUnread && (!ownOnDisk || ownOnDisk->stamp < ownHeld->second.stamp);
    std::optional<CloudWrite> own =
        behind || (ownUnread && haveOwn) ? std::optional(std::move(ownHeld->second)) : std::move(ownOnDisk);
    if (own) {
        const CloudWrite* newest = read.newest();
        const bool replaced = newest && own->stamp < newest->stamp;
        const bool expired =
            !own->value && read.machines.empty() && !read.oldLayout &&
            SyncClock::reading(clock_->wallDate()) - own->stamp.at >= markerLifetime.inSeconds();
        if (ownUnread) {
            // Kept as it is until its files can be read again.
        } else if (expired) {
            removeOwnFiles(key);
        } else if (replaced) {
            keepOwnFiles(key, {}, ownNames, newest->stamp.at);
        } else if (!behind) {
            keepOwnFiles(key, ownName, ownNames);
        } else if (unwritten_.contains(key)) {
            // Its file follows in its turn.
        } else if (const std::error_code error = writeOwn(key, *own)) {
            tellOnce("write back " + error.message(),
                     fmt::format("The value of {} could not be written back to {}: {}", key, folder_.string(),
                                 error.message()));
        }
        if (!replaced && !(expired && !ownUnread)) {
            read.machines.emplace(machineID_, std::move(*own));
        }
    }
    std::optional<PropertyList> answer = read.answer();
    if (read.oldLayout || !read.machines.empty() || !read.earlierLayout.empty()) {
        writes_.emplace(key, std::move(read));
    }
    return answer;
}

bool DirectoryCloudStore::admits(const std::string& key, std::size_t size) const {
    const int rank = rankOf(key);
    // Past the limits, a key beyond those held that ranks with the first left out, or after it,
    // would be dropped again at the next whole read.
    if (firstIgnoredRank_ && rank >= *firstIgnoredRank_ && !values_.contains(key)) {
        return false;
    }
    // Keys are read by rank: one fits when it fits beside those that rank before it or with it.
    return limits_.admits(key, size) ||
           limits_.admits(key, size, [this, rank](const std::string& held) { return rankOf(held) <= rank; });
}

std::vector<std::string> DirectoryCloudStore::readFolder() {
    std::set<std::string> keys;
    machines_ = {machineID_};
    std::error_code failure;
    const auto top = entriesOf(folder_, &failure);
    shortOfMeans_ = shortOfMeans_ || isTransient(failure.value());
    for (const auto& [name, type] : top) {
        if (type == std::filesystem::file_type::directory) {
            if (auto machine = machineOfFolderName(name)) {
                machines_.insert(std::move(*machine));
            }
        } else if (auto key = keyOfFileName(name)) {
            keys.insert(std::move(*key));
        }
    }
    names_.clear();
    for (const std::string& machine : machines_) {
        const auto entries = entriesOf(folder_ / percentEncoded(machine), &failure);
        shortOfMeans_ = shortOfMeans_ || isTransient(failure.value());
        if (failure.value() == EACCES) {
            // Its changes never arrive while it stays so; read again at each whole reading.
            tellOnce(
                "unreadable " + machine,
                fmt::format("The folder of the machine {:?} in {} cannot be read ({}): its changes do not "
                            "arrive until it can.",
                            machine, folder_.string(), failure.message()));
        }
        for (const auto& [name, type] : entries) {
            if (auto key = keyOfWriteName(name)) {
                names_[*key][machine].insert(name);
                keys.insert(std::move(*key));
            } else if (machine == machineID_ && isMisnamedWrite(name)) {
                clearOwnEntry(name, std::string(misnamedWrite));
            }
        }
    }
    for (const auto& [key, writes] : writes_) {
        keys.insert(key);
    }
    // By rank, then by name.
    std::vector<std::pair<int, std::string>> answered;
    for (const std::string& key : keys) {
        if (refresh(key)) {
            answered.emplace_back(rankOf(key), key);
        }
    }
    removeLeftovers();
    std::sort(answered.begin(), answered.end());
    PropertyList::Dictionary values;
    CloudLimits limits;
    std::optional<std::pair<int, std::string>> firstIgnored;
    std::size_t ignored = 0;
    for (const auto& [rank, key] : answered) {
        PropertyList value = *writes_.at(key).answer();
        const std::size_t size = CloudLimits::valueSize(key, value);
        if (!firstIgnored && limits.admits(key, size)) {
            limits.record(key, size);
            values.emplace(key, std::move(value));
        } else {
            firstIgnored = firstIgnored.value_or(std::pair(rank, key));
            ++ignored;
        }
    }
    if (firstIgnored && !firstIgnoredRank_) {
        report(fmt::format("The cloud folder {} holds more than {} keys or {} bytes in all: from the key {} "
                           "on, taking the program's own keys first, {} keys are ignored.",
                           folder_.string(), CloudLimits::maxKeys, CloudLimits::maxTotalBytes,
                           firstIgnored->second, ignored));
    }
    firstIgnoredRank_ = firstIgnored ? std::optional(firstIgnored->first) : std::nullopt;
    readOnce_ = true;
    std::vector<std::string> changed = DefaultsChange::changedKeys(values_, values);
    values_ = std::move(values);
    limits_ = std::move(limits);
    return changed;
}

void DirectoryCloudStore::removeLeftovers() const {
    // Its own folder holds them only where the shared folder is a file system of its own.
    for (const std::filesystem::path& folder : {temporaryFolder_, ownFolder()}) {
        for (const auto& [name, type] : entriesOf(folder)) {
            if (const auto path = folder / name; isLeftover(path)) {
                ::unlink(path.c_str());
            }
        }
    }
}

std::optional<std::vector<std::string>>
DirectoryCloudStore::readFiles(const std::vector<std::string>& names) {
    std::set<std::string> keys;
    for (const std::string_view name : names) {
        const auto slash = name.find('/');
        if (slash == std::string_view::npos) {
            if (auto key = keyOfFileName(name)) {
                keys.insert(std::move(*key));
            }
            continue;
        }
        const auto machine = machineOfFolderName(name.substr(0, slash));
        const std::string entry(name.substr(slash + 1));
        auto key = keyOfWriteName(entry);
        std::error_code error;
        if (machine == machineID_ && isMisnamedWrite(entry) &&
            std::filesystem::exists(std::filesystem::symlink_status(ownFolder() / entry, error))) {
            clearOwnEntry(entry, std::string(misnamedWrite));
        }
        if (machine && key) {
            if (!machines_.contains(*machine)) {
                return std::nullopt;
            }
            // Read when the key is: one gone by then is dropped.
            names_[*key][*machine].emplace(name.substr(slash + 1));
            keys.insert(std::move(*key));
        }
    }
    std::vector<std::pair<std::string, std::optional<PropertyList>>> updates;
    CloudLimits limits = limits_;
    for (const std::string& key : keys) {
        auto value = refresh(key);
        const auto held = values_.find(key);
        if (value == (held == values_.end() ? std::nullopt : std::optional(held->second))) {
            continue;
        }
        if (!value) {
            limits.forget(key);
        } else if (const std::size_t size = CloudLimits::valueSize(key, *value); limits.admits(key, size)) {
            limits.record(key, size);
        } else {
            return std::nullopt;
        }
        updates.emplace_back(key, std::move(value));
    }
    std::vector<std::string> changed;
    for (const auto& [key, value] : updates) {
        cache(key, value);
        changed.push_back(key);
    }
    return changed;
}

void DirectoryCloudStore::noticed(const std::vector<std::string>& names, bool rescan) {
    std::lock_guard lock(mutex_);
    auto read = rescan || firstIgnoredRank_ ? std::nullopt : readFiles(names);
    const std::vector<std::string> changed = read ? std::move(*read) : readFolder();
    retryIfShort();
    if (!changed.empty()) {
        post(CloudChangeReason::server, changed);
    }
}

void DirectoryCloudStore::cache(const std::string& key, const std::optional<PropertyList>& value) {
    if (value) {
        limits_.record(key, CloudLimits::valueSize(key, *value));
        values_[key] = *value;
    } else {
        limits_.forget(key);
        values_.erase(key);
    }
}

void DirectoryCloudStore::post(CloudChangeReason reason, const std::vector<std::string>& keys) {
    {
        std::lock_guard lock(reportsMutex_);
        waiting_[reason].insert(keys.begin(), keys.end());
        if (std::exchange(deliveryQueued_, true)) {
            return;
        }
    }
    mainQueue_->async([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->deliver();
        }
    });
}

void DirectoryCloudStore::deliver() {
    std::map<CloudChangeReason, std::set<std::string>> reports;
    {
        std::lock_guard lock(reportsMutex_);
        reports.swap(waiting_);
        deliveryQueued_ = false;
    }
    for (const auto& [reason, keys] : reports) {
        if (const auto handler = onChange()) {
            handler(reason, std::vector<std::string>(keys.begin(), keys.end()));
        }
    }
}

void DirectoryCloudStore::tellOnce(const std::string& fault, const std::string& message) {
    {
        const std::lock_guard lock(toldMutex_);
        if (!told_.insert(fault).second) {
            return;
        }
    }
    report(message);
}

void DirectoryCloudStore::tellPassedOver(const std::string& name, const std::string& where) {
    tellOnce(fmt::format("passed over {} {}", where, name),
             fmt::format("{} {} of {} holds no write that can be read (damaged, or past what a file may "
                         "hold or cost to read); it is passed over.",
                         name, where, folder_.string()));
}

void DirectoryCloudStore::report(const std::string& message) const {
    if (log_) {
        log_->write(message);
    }
}

} // namespace kestrova::platform
