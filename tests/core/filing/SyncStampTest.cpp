#include "core/filing/SyncStamp.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(SyncStamp, OrdersByTimeThenByMac) {
    const SyncStamp early{100, "zeta"};
    const SyncStamp late{200, "alpha"};
    const SyncStamp lateOtherMac{200, "beta"};
    EXPECT_LT(early, late);
    EXPECT_LT(late, lateOtherMac);
    EXPECT_GT(lateOtherMac, early);
    EXPECT_LE(late, (SyncStamp{200, "alpha"}));
    EXPECT_GE(late, (SyncStamp{200, "alpha"}));
    EXPECT_EQ(late, (SyncStamp{200, "alpha"}));
    EXPECT_NE(late, lateOtherMac);
    // Mac ids compare by code point, so "Z" sorts before "a" and "é" after "z".
    EXPECT_LT((SyncStamp{1, "Z"}), (SyncStamp{1, "a"}));
    EXPECT_LT((SyncStamp{1, "z"}), (SyncStamp{1, "é"}));
    EXPECT_EQ(std::hash<SyncStamp>{}(late), std::hash<SyncStamp>{}(SyncStamp{200, "alpha"}));
}

} // namespace
} // namespace kestrova
