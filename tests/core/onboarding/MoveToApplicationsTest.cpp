/*
 * Checks with one table when the app offers to move itself, given its bundle path and the user's
 * home folder.
 */
#include "core/onboarding/MoveToApplications.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(MoveToApplications, OffersOnlyOutsideTheApplicationsFoldersAndBuildFolders) {
    // The near misses pin the matching: case counts, so /applications is outside, /home/adam
    // merely starts like the home /home/ada, and /home/ada/Applications is the folder itself, not
    // a bundle in it.
    static const struct {
        const char* bundlePath;
        bool offers;
    } cases[] = {
        {"/Applications/Kestrova.app", false},
        {"/Applications/Utilities/Kestrova.app", false},
        {"/home/ada/Applications/Kestrova.app", false},
        {"/home/ada/Downloads/Kestrova.app", true},
        {"/Volumes/Kestrova/Kestrova.app", true},
        {"/home/ada/Library/Developer/Xcode/DerivedData/K/Kestrova.app", false},
        {"/home/ada/src/kestrova/build/Kestrova.app", false},
        {"/applications/Kestrova.app", true},
        {"/home/adam/Applications/Kestrova.app", true},
        {"/home/ada/Applications", true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(MoveToApplications::shouldOffer(test.bundlePath, "/home/ada"), test.offers)
            << test.bundlePath;
    }
}

} // namespace
} // namespace kestrova
