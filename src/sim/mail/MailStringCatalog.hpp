#pragma once

// The texts the simulated Mail ships, per table, language and key, as its string tables hold
// them: Mail's own texts at their keys, and the menu titles under "MainMenu" at
// "<item identifier>.title". Every language holds every key.

#include "core/mail/MailStrings.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::sim::MailStringCatalog {

/// English, German, French, and Spanish with its Latin American variant, which share the
/// Archive title but not the Mute and Mark as Read titles.
const std::vector<std::string>& languages();

/// Every table in every language.
const MailStringTables& tables();

/// `string`'s text in `language`; English for a language the catalog does not ship.
std::string text(MailString string, std::string_view language);
/// The title of the menu or item bearing `identifier` in `language`.
std::string menuTitle(std::string_view identifier, std::string_view language);

} // namespace kestrova::sim::MailStringCatalog
