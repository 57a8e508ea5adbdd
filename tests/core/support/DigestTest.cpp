#include "core/support/Digest.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// Digests are kept in files and named folders: a digest that changed with a build would not
// recognise them again.
TEST(Digest, IsSixtyFourBitFnv1aInHexadecimal) {
    EXPECT_EQ(Digest::of(""), "cbf29ce484222325");
    EXPECT_EQ(Digest::of("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(Digest::of("foobar"), "85944171f73967e8");
}

} // namespace
} // namespace kestrova
