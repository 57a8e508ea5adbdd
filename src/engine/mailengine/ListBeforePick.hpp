#pragma once

#include "engine/mail/ListWatch.hpp"

#include <optional>

namespace kestrova {

/// The message list as it was before a pick is carried out: written on the picks queue ahead of
/// the pick's work and read by that work on the same queue, so it needs no lock.
struct ListBeforePick {
    std::optional<ListWatch::Before> value{};
};

} // namespace kestrova
