#pragma once

// A small tmpfs mounted on a test's folder, which the test can fill up to make writes fail the
// way a full disk does, or another folder mounted there. Mounting needs the right to mount;
// without it the test is skipped.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>

namespace kestrova {

class SmallFileSystem {
public:
    /// Mounts a tmpfs of `bytes` on `folder`; false when this process may not mount.
    bool mount(const std::filesystem::path& folder, std::size_t bytes) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            return false;
        }
        folder_ = folder;
        return true;
    }

    /// Mounts the folder `from` on `folder` too; false when this process may not mount.
    bool bind(const std::filesystem::path& from, const std::filesystem::path& folder) {
        if (::mount(from.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return false;
        }
        folder_ = folder;
        return true;
    }

    /// Writes a filler file until the file system has no space left.
    void fill() const {
        std::ofstream filler(folder_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }

    /// Frees the space `fill` took.
    void empty() const { std::filesystem::remove(folder_ / "filler"); }

    ~SmallFileSystem() {
        if (!folder_.empty()) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }

private:
    std::filesystem::path folder_;
};

} // namespace kestrova
