#include "app/settings/MailboxChooserKeys.hpp"

#include "app/pickers/HighlightMoves.hpp"

#include <numeric>
#include <utility>
#include <vector>

namespace kestrova {

MailboxChooserKeys::MailboxChooserKeys(Actions actions)
    : actions_(std::move(actions)), keys_(keyRules, {.move = [this](int step) { move(step); },
                                                     .choose = [this] { pick(); },
                                                     .cancel = [this] { actions_.cancel(); }}) {}

void MailboxChooserKeys::listed(int rows) {
    rows_ = rows;
    highlighted_ = rows > 0 ? std::optional(0) : std::nullopt;
}

void MailboxChooserKeys::move(int step) {
    std::vector<int> rows(static_cast<std::size_t>(rows_));
    std::iota(rows.begin(), rows.end(), 0);
    const std::optional<int> target = HighlightMoves::target(rows, highlighted_, step);
    if (target && target != highlighted_) {
        highlighted_ = target;
        actions_.highlight(*target);
    }
}

void MailboxChooserKeys::pick() const {
    if (highlighted_) {
        actions_.choose(*highlighted_);
    }
}

} // namespace kestrova
