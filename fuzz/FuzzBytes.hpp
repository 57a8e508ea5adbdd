#pragma once

// A fuzz input read a byte at a time; past its end every byte reads as zero, so a reader that
// wants more than there is still ends.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrova::fuzz {

class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool atEnd() const { return offset_ >= size_; }
    std::uint8_t next() { return atEnd() ? 0 : bytes_[offset_++]; }
    /// A text of up to 15 bytes, its length read first.
    std::string text() {
        std::string made;
        for (std::uint8_t length = next() % 16; length > 0 && !atEnd(); --length) {
            made.push_back(static_cast<char>(next()));
        }
        return made;
    }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

} // namespace kestrova::fuzz
