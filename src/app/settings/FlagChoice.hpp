#pragma once

#include "core/mail/FlagColor.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// One choice of a flag picker, titled with Mail's name of the colour when Mail gave one.
struct FlagChoice {
    static constexpr std::string_view noFlag = "No Flag";

    /// Nothing for "No Flag".
    std::optional<FlagColor> color{};
    std::string title{};

    /// The seven colours in Mail's order; with `offersNoFlag`, "No Flag" first.
    static std::vector<FlagChoice> list(const std::map<FlagColor, std::string>& mailTitles,
                                        bool offersNoFlag);

    bool operator==(const FlagChoice&) const = default;
};

} // namespace kestrova
