/*
 * Keeps the size held under each key and a running total of them, and answers whether one more
 * value would fit. A caller measures with valueSize, asks admits, then calls record, which checks
 * no limit itself.
 */
#include "platform/cloud/CloudLimits.hpp"

#include "core/support/BinaryPropertyList.hpp"

namespace kestrova::platform {

std::size_t CloudLimits::valueSize(std::string_view key, const PropertyList& value) {
    return key.size() + BinaryPropertyList::write(value).size();
}

bool CloudLimits::admits(const std::string& key, std::size_t size) const {
    if (key.empty() || key.size() > maxKeyBytes || size > maxValueBytes) {
        return false;
    }
    const auto held = sizes_.find(key);
    const std::size_t replaced = held == sizes_.end() ? 0 : held->second;
    const std::size_t keys = sizes_.size() + (held == sizes_.end() ? 1 : 0);
    // The total includes the replaced size, so the subtraction cannot wrap: with 1,048,000 bytes
    // held, swapping 1,000 for 1,500 gives 1,048,500, which fits.
    return keys <= maxKeys && total_ - replaced + size <= maxTotalBytes;
}

bool CloudLimits::admits(const std::string& key, std::size_t size,
                         const std::function<bool(const std::string&)>& counts) const {
    CloudLimits counted;
    for (const auto& [held, heldSize] : sizes_) {
        if (counts(held)) {
            counted.record(held, heldSize);
        }
    }
    return counted.admits(key, size);
}

void CloudLimits::record(const std::string& key, std::size_t size) {
    // Takes the old size out of the total first; otherwise an overwritten key would be counted
    // twice.
    forget(key);
    sizes_[key] = size;
    total_ += size;
}

void CloudLimits::forget(const std::string& key) {
    const auto held = sizes_.find(key);
    if (held != sizes_.end()) {
        total_ -= held->second;
        sizes_.erase(held);
    }
}

} // namespace kestrova::platform
