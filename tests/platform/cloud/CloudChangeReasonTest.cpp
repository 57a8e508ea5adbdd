/*
 * Checks that codes 0 to 3 map to their own reasons, and that other codes, or none, fall back to
 * the server reason.
 */
#include "platform/cloud/CloudChangeReason.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace kestrova::platform {
namespace {

TEST(CloudChangeReason, CodesOutsideZeroToThreeReadAsServer) {
    const std::vector<std::pair<std::optional<std::int64_t>, CloudChangeReason>> cases{
        {0, CloudChangeReason::server},
        {1, CloudChangeReason::initialSync},
        {2, CloudChangeReason::quotaViolation},
        {3, CloudChangeReason::accountChange},
        {7, CloudChangeReason::server},
        {-1, CloudChangeReason::server},
        {std::nullopt, CloudChangeReason::server},
    };
    for (const auto& [code, reason] : cases) {
        // An absent code is printed as -99 on failure, because -1 is a case of its own.
        EXPECT_EQ(cloudChangeReason(code), reason) << (code ? *code : -99);
    }
}

} // namespace
} // namespace kestrova::platform
