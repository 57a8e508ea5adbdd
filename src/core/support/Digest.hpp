#pragma once

#include <string>
#include <string_view>

namespace kestrova::Digest {

/// A digest of `text` as 16 lower-case hexadecimal digits (64-bit FNV-1a): the same on every
/// machine and in every build, to name or recognise something by it, never to keep it secret.
std::string of(std::string_view text);

} // namespace kestrova::Digest
