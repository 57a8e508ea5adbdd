#pragma once

#include "core/filing/QuickFile.hpp"
#include "core/mail/FlagColor.hpp"

#include <optional>
#include <string>

namespace kestrova {

/// What one filing did: carried by the success and failure outcomes so their toasts can name it.
struct QuickFileReport {
    /// The mailbox's name as shown.
    std::string mailbox;
    /// What was attempted.
    QuickFileMode mode = QuickFileMode::move;
    /// The flag colour that was set; absent when none was.
    std::optional<FlagColor> flagged{};
    /// The messages were marked read.
    bool read = false;

    /// "Already in Receipts": the messages were there before the filing.
    std::string alreadyThereToast() const;
    /// "Receipts isn't in Mail any more".
    std::string missingToast() const;
    /// The move or copy failed; says what was done before it failed.
    std::string notFiledToast() const;

    bool operator==(const QuickFileReport&) const = default;
};

} // namespace kestrova
