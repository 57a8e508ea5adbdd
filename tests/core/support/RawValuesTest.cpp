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

enum class Level { level1, level2, level3 };

} // namespace

// Missing its last case: every use of the table would fail to compile.
template <> struct RawValues<Level> {
    static constexpr std::array table{RawValue{Level::level1, "level1"}, RawValue{Level::level2, "level2"}};
};

namespace {

static_assert(detail::tableIsComplete<Sample>());
static_assert(!detail::tableIsComplete<Level>());
static_assert(detail::isDeclaredCase<Level::level3>()); // a name ending in a digit is still a name
static_assert(!detail::isDeclaredCase<static_cast<Level>(3)>());
static_assert(!detail::isDeclaredCase<static_cast<Level>(-1)>());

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
