#pragma once

// A stand-in for a file-sync engine that carries one folder between two machines, each with a copy
// of its own. Each run copies every file changed on one side since the last run to the other side
// (or removes it there), written aside and renamed into place with its modification time, as such
// engines do. A file changed on both sides is settled in one of two ways: the newer one wins on
// both and the other is kept beside it as a conflict copy, or it is skipped until both sides hold
// the same bytes, as a batch run does. It records which side wrote each file (its own copies
// aside), so that a test can tell whether any file had two writers.
//
// A run may stop part-way, having carried removals before new files, as an engine stopped between
// the two leaves a tree. And it may pull later, as an engine that announces what it found first
// does: what a run finds is carried at the next, and a file gone from its side by then holds that
// whole run back, as such an engine holds the folder back for a while.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace kestrova {

class FakeFileSyncEngine {
public:
    enum class Pulls {
        /// A run carries what it finds.
        atOnce,
        /// A run carries what the one before found; a file of that gone from its side holds the
        /// run back.
        announcedFirst,
    };
    enum class Conflicts {
        /// The file modified last wins on both sides, a removal losing to any change; the other is
        /// kept beside it as "<name>.sync-conflict-<run>-<side><extension>".
        newerWins,
        /// Both sides stay as they are until they hold the same bytes.
        skip,
    };

    FakeFileSyncEngine(std::filesystem::path a, std::filesystem::path b, Conflicts conflicts,
                       Pulls pulls = Pulls::atOnce)
        : sides_{std::move(a), std::move(b)}, conflicts_(conflicts), pulls_(pulls) {}

    /// Calls `check(conflicts, seed, name, below)` for each way of settling conflicts and each seed
    /// from 1 to `seeds`: `name` says which for failure messages, and `below(count)` draws the
    /// seed's next number under `count`.
    template <typename Check> static void forEachSeed(std::uint32_t seeds, const Check& check) {
        for (const Conflicts conflicts : {Conflicts::newerWins, Conflicts::skip}) {
            for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
                std::mt19937 random(seed);
                const std::function<std::uint32_t(std::uint32_t)> below = [&random](std::uint32_t count) {
                    return std::uniform_int_distribution<std::uint32_t>(0, count - 1)(random);
                };
                const std::string name = "seed " + std::to_string(seed) + ", " +
                                         (conflicts == Conflicts::skip ? "skipping" : "newer wins");
                check(conflicts, seed, name, below);
            }
        }
    }

    /// One run, carrying at most `most` of the changes it finds; answers how many files it wrote
    /// or removed, and how many it found to carry later.
    std::size_t run(std::size_t most = std::numeric_limits<std::size_t>::max()) {
        ++runs_;
        std::size_t carried = 0;
        if (pulls_ == Pulls::announcedFirst) {
            const auto gone =
                std::remove_if(announced_.begin(), announced_.end(), [this](const Carry& carry) {
                    std::error_code error;
                    return carry.file && carry.from >= 0 &&
                           !std::filesystem::exists(sides_[carry.from] / carry.path, error);
                });
            if (gone != announced_.end()) {
                announced_.erase(gone, announced_.end());
                ++heldBack_;
                return announced_.size() + 1;
            }
            for (const Carry& carry : announced_) {
                put(carry.to, carry.path, carry.file ? &*carry.file : nullptr);
            }
            carried += announced_.size();
            announced_.clear();
        }
        const std::array<Files, 2> now{read(sides_[0]), read(sides_[1])};
        std::set<std::string> paths;
        for (const Files* files : std::array<const Files*, 4>{&now[0], &now[1], &last_[0], &last_[1]}) {
            for (const auto& [path, file] : *files) {
                paths.insert(path);
            }
        }
        // Removals first, as an engine that frees room before it fills it.
        std::vector<std::vector<Carry>> found;
        for (const std::string& path : paths) {
            const std::array<const File*, 2> side{find(now[0], path), find(now[1], path)};
            std::array<bool, 2> changed{};
            for (const int index : {0, 1}) {
                const File* before = find(last_[index], path);
                changed[index] =
                    side[index] ? !before || before->bytes != side[index]->bytes : before != nullptr;
                if (changed[index]) {
                    writers_[path].insert(index);
                }
            }
            if (same(side[0], side[1])) {
                remember(path, side[0]);
                continue;
            }
            if (changed[0] != changed[1]) {
                const int from = changed[0] ? 0 : 1;
                found.push_back({carry(from, path, side[from])});
                continue;
            }
            conflicted_.insert(path);
            if (conflicts_ == Conflicts::skip) {
                continue;
            }
            const int winner = !side[1] || (side[0] && newer(*side[0], *side[1])) ? 0 : 1;
            std::vector<Carry> settled{carry(winner, path, side[winner])};
            if (const File* loser = side[1 - winner]) {
                const std::string copy = conflictCopy(path, 1 - winner);
                for (const int index : {0, 1}) {
                    settled.push_back({-1, index, copy, *loser});
                }
            }
            found.push_back(std::move(settled));
        }
        std::stable_partition(found.begin(), found.end(),
                              [](const std::vector<Carry>& carries) { return !carries.front().file; });
        for (std::size_t index = 0; index < found.size() && index < most; ++index) {
            for (const Carry& carry : found[index]) {
                remember(carry.path, carry.file ? &*carry.file : nullptr);
                if (pulls_ == Pulls::announcedFirst) {
                    announced_.push_back(carry);
                } else {
                    put(carry.to, carry.path, carry.file ? &*carry.file : nullptr);
                    ++carried;
                }
            }
        }
        return carried + announced_.size();
    }

    /// How many runs a pull of a file gone from its side held back.
    std::size_t heldBack() const { return heldBack_; }
    /// The files, by their path in the folder, that both machines wrote.
    std::vector<std::string> writtenByBoth() const {
        std::vector<std::string> paths;
        for (const auto& [path, writers] : writers_) {
            if (writers.size() == 2) {
                paths.push_back(path);
            }
        }
        return paths;
    }
    /// The files that were changed on both sides at a run.
    const std::set<std::string>& conflicted() const { return conflicted_; }

private:
    struct File {
        std::string bytes;
        std::filesystem::file_time_type modified;
    };
    using Files = std::map<std::string, File>;
    /// A file to write (nothing: to remove) on the side `to`, from the side `from` (none: made by
    /// the engine).
    struct Carry {
        int from;
        int to;
        std::string path;
        std::optional<File> file;
    };

    static Carry carry(int from, const std::string& path, const File* file) {
        return {from, 1 - from, path, file ? std::optional(*file) : std::nullopt};
    }

    static const File* find(const Files& files, const std::string& path) {
        const auto found = files.find(path);
        return found == files.end() ? nullptr : &found->second;
    }
    static bool same(const File* first, const File* second) {
        return first && second ? first->bytes == second->bytes : first == second;
    }
    static bool newer(const File& first, const File& second) {
        return first.modified != second.modified ? first.modified > second.modified
                                                 : first.bytes > second.bytes;
    }
    /// Every regular file below `folder`, never through a link.
    static Files read(const std::filesystem::path& folder) {
        Files files;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            std::error_code fileError;
            if (!entry->is_symlink(fileError) && entry->is_regular_file(fileError)) {
                // A file a program removes while the folder is read is not there.
                std::ifstream in(entry->path(), std::ios::binary);
                const auto modified = entry->last_write_time(fileError);
                if (in && !fileError) {
                    files[entry->path().lexically_relative(folder).string()] = {
                        std::string(std::istreambuf_iterator<char>(in), {}), modified};
                }
            }
        }
        return files;
    }
    std::string conflictCopy(const std::string& path, int side) const {
        const std::filesystem::path file(path);
        return (file.parent_path() / (file.stem().string() + ".sync-conflict-" + std::to_string(runs_) + "-" +
                                      std::to_string(side) + file.extension().string()))
            .string();
    }

    void put(int side, const std::string& path, const File* file) const {
        const auto target = sides_[side] / path;
        std::error_code ignored;
        if (!file) {
            std::filesystem::remove(target, ignored);
            return;
        }
        std::filesystem::create_directories(target.parent_path(), ignored);
        const auto aside = target.parent_path() / ("." + target.filename().string() + ".carrying");
        {
            std::ofstream out(aside, std::ios::binary | std::ios::trunc);
            out << file->bytes;
        }
        std::filesystem::last_write_time(aside, file->modified, ignored);
        std::filesystem::rename(aside, target, ignored);
    }
    void remember(const std::string& path, const File* file) {
        for (Files& files : last_) {
            if (file) {
                files[path] = *file;
            } else {
                files.erase(path);
            }
        }
    }

    std::array<std::filesystem::path, 2> sides_;
    Conflicts conflicts_;
    Pulls pulls_;
    std::vector<Carry> announced_;
    std::size_t heldBack_ = 0;
    std::array<Files, 2> last_;
    std::map<std::string, std::set<int>> writers_;
    std::set<std::string> conflicted_;
    int runs_ = 0;
};

} // namespace kestrova
