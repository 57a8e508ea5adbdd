#include "core/support/RawValues.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

enum class Sample { first, secondCase };

} // namespace

template <> struct RawValues<Sample> {
    static constexpr std::array table{RawValue{Sample::first, "first"},
                                      RawValue{Sample::secondCase, "secondCase"}};
};

namespace {

TEST(RawValues, EncodesAndDecodesExactly) {
    EXPECT_EQ(rawValue(Sample::secondCase), "secondCase");
    EXPECT_EQ(fromRawValue<Sample>("first"), Sample::first);
    EXPECT_EQ(fromRawValue<Sample>("First"), std::nullopt);
    EXPECT_EQ(fromRawValue<Sample>("secondcase"), std::nullopt);
    EXPECT_EQ(fromRawValue<Sample>(""), std::nullopt);
    EXPECT_EQ(allCases<Sample>(), (std::array{Sample::first, Sample::secondCase}));
    static_assert(caseCount<Sample>() == 2);
}

} // namespace
} // namespace kestrova
