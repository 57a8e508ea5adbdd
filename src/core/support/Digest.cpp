/*
 * Folds each byte into a 64-bit hash, XOR before multiply; the cast keeps bytes above 0x7F from
 * sign-extending.
 */
#include "core/support/Digest.hpp"

#include <cstdint>
#include <fmt/format.h>

namespace kestrova::Digest {

std::string of(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char character : text) {
        hash = (hash ^ static_cast<unsigned char>(character)) * 0x100000001b3ULL;
    }
    return fmt::format("{:016x}", hash);
}

} // namespace kestrova::Digest
