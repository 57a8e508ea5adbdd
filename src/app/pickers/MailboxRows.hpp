#pragma once

// The mailbox picker's rows for one keystroke: the search's ranking kept as indices and scores, and
// each match made with its entry and highlights only when the list draws it.

#include "app/pickers/PickerRows.hpp"
#include "core/matching/MailboxSearch.hpp"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrova {

class MailboxRows final : public PickerRows<MailboxMatch> {
public:
    /// The matches of the search field's text, best first; every entry for an empty text.
    MailboxRows(std::shared_ptr<const MailboxSearch> search, std::string_view query);

private:
    MailboxMatch make(std::size_t row) const override;

    std::shared_ptr<const MailboxSearch> search_;
    FuzzyKeys keys_;
    std::vector<MailboxSearch::Ranked> ranked_;
};

} // namespace kestrova
