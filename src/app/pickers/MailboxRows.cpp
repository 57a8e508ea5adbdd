/*
 * Ranks the search once per query and builds single matches later; the ranking is initialised last
 * because it needs both the search and the keys.
 */
#include "app/pickers/MailboxRows.hpp"

namespace kestrova {

MailboxRows::MailboxRows(std::shared_ptr<const MailboxSearch> search, std::string_view query)
    : search_(std::move(search)), keys_(FuzzyKeys::of(query)), ranked_(search_->ranked(keys_)) {
    count(ranked_.size());
}

MailboxMatch MailboxRows::make(std::size_t row) const {
    return search_->match(keys_, ranked_[row]);
}

} // namespace kestrova
