#pragma once

#include <memory>
#include <string_view>
#include <unicode/coll.h>
#include <unicode/locid.h>

namespace kestrova {

/// The order of names in a file browser, for one locale: case and width are ignored, accents
/// count, and runs of digits compare by their value ("Item 2" before "Item 10").
class LocalizedStandardOrder {
public:
    explicit LocalizedStandardOrder(const icu::Locale& locale);

    /// Negative, zero or positive as `left` sorts before, with or after `right`.
    int compare(std::string_view left, std::string_view right) const;

private:
    std::shared_ptr<const icu::Collator> collator_;
};

} // namespace kestrova
