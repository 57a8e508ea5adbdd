#pragma once

// The key-value store's limits, and what one store holds measured against them. Every store
// enforces the same limits in the same way.

#include "core/support/PropertyList.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace kestrova::platform {

class CloudLimits {
public:
    static constexpr std::size_t maxKeys = 1024;
    static constexpr std::size_t maxTotalBytes = 1'048'576;
    static constexpr std::size_t maxValueBytes = 1'048'576;
    static constexpr std::size_t maxKeyBytes = 64;

    /// What a value costs: its key's UTF-8 bytes and its binary property list's bytes.
    static std::size_t valueSize(std::string_view key, const PropertyList& value);

    /// Whether a value of `size` bytes may be stored under `key` (replacing what it holds) within
    /// every limit. An empty key is refused as well.
    bool admits(const std::string& key, std::size_t size) const;
    /// The same, counting only the keys held that `counts` takes, as if no other were held.
    bool admits(const std::string& key, std::size_t size,
                const std::function<bool(const std::string&)>& counts) const;
    void record(const std::string& key, std::size_t size);
    void forget(const std::string& key);

    std::size_t totalBytes() const { return total_; }

private:
    std::map<std::string, std::size_t> sizes_;
    std::size_t total_ = 0;
};

} // namespace kestrova::platform
