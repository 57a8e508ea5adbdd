/*
 * Compares names with an ICU collator set up once per order and shared by its copies; without a
 * usable collator, or when a comparison fails, it falls back to plain byte order.
 */
#include "core/support/LocalizedStandardOrder.hpp"

namespace kestrova {
namespace {

std::shared_ptr<const icu::Collator> standardCollator(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        // ICU calls do nothing when handed a status that already holds a failure, so it is cleared
        // before trying the root locale.
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (!collator) {
        return nullptr;
    }
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // Secondary strength makes names that differ only in case compare as 0.
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

} // namespace

LocalizedStandardOrder::LocalizedStandardOrder(const icu::Locale& locale)
    : collator_(standardCollator(locale)) {}

int LocalizedStandardOrder::compare(std::string_view left, std::string_view right) const {
    if (!collator_) {
        return left.compare(right);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator_->compareUTF8(icu::StringPiece(left.data(), static_cast<int32_t>(left.size())),
                               icu::StringPiece(right.data(), static_cast<int32_t>(right.size())), status);
    if (U_FAILURE(status)) {
        return left.compare(right);
    }
    return result;
}

} // namespace kestrova
