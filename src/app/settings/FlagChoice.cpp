/*
 * Builds a flag picker's rows, optionally led by one that stands for no colour.
 */
#include "app/settings/FlagChoice.hpp"

#include "core/mail/ReplyLater.hpp"

namespace kestrova {

std::vector<FlagChoice> FlagChoice::list(const std::map<FlagColor, std::string>& mailTitles,
                                         bool offersNoFlag) {
    std::vector<FlagChoice> choices;
    if (offersNoFlag) {
        choices.push_back({std::nullopt, std::string(noFlag)});
    }
    // Walks the colours rather than the map, so a colour Mail gave no name for still gets a row,
    // labelled from the colour alone.
    for (const FlagColor color : allCases<FlagColor>()) {
        const auto title = mailTitles.find(color);
        choices.push_back(
            {color, ReplyLater::label(color, title == mailTitles.end() ? std::nullopt
                                                                       : std::optional(title->second))});
    }
    return choices;
}

} // namespace kestrova
