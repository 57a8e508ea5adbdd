/*
 * Hashes a palette item from the active alternative's contents and its position in the variant, in
 * step with the defaulted equality.
 */
#include "core/palette/PaletteItem.hpp"

#include <functional>

std::size_t std::hash<kestrova::PaletteItem>::operator()(const kestrova::PaletteItem& item) const noexcept {
    const std::size_t payload = std::visit(
        [](const auto& value) -> std::size_t {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, kestrova::PaletteItem::Run>) {
                return std::hash<int>{}(static_cast<int>(value.command));
            } else if constexpr (std::is_same_v<Case, kestrova::PaletteItem::Mailbox>) {
                // The mode joins in because equality compares it too.
                return std::hash<kestrova::MailboxEntry>{}(value.entry) * 31 +
                       static_cast<std::size_t>(value.mode);
            } else {
                return std::hash<int>{}(static_cast<int>(value.action));
            }
        },
        item.value);
    // The case takes part, so a Command and an action with equal raw numbers differ.
    return payload * 4 + item.value.index();
}
