/*
 * Pins down when an update feed counts as configured and how strictly its key is decoded. The
 * first test runs pairs of feed URL and key through UpdateFeed::isConfigured, changing one side at
 * a time from a pair that is accepted. The second calls decodeBase64 directly, where a refusal is
 * nullopt and not an empty or partial result.
 */
#include "core/updates/UpdateFeed.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// 32 zero bytes, and the same with one byte more or less.
constexpr const char* key32 = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
// 44 base64 characters hold 33 bytes, less one for each '=': two leave 31, none leaves 33.
constexpr const char* key31 = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==";
constexpr const char* key33 = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

struct FeedCase {
    std::optional<std::string> feedURL;
    std::optional<std::string> key;
    bool configured;
};

TEST(UpdateFeed, IsConfiguredOnlyWithAnHttpsRealHostAndA32ByteKey) {
    // User info, a port and a query are accepted. The scheme must be lower-case https, while the
    // refused example host is matched in any letter case and also under a subdomain.
    const FeedCase cases[] = {
        {"https://updates.kestrova.app/appcast.xml", key32, true},
        {"https://user@updates.kestrova.app:8443/feed?x=1", key32, true},
        {std::nullopt, key32, false},
        {"", key32, false},
        {"not a url", key32, false},
        {"http://updates.kestrova.app/appcast.xml", key32, false},
        {"HTTPS://updates.kestrova.app/appcast.xml", key32, false},
        {"https:///appcast.xml", key32, false},
        {"https:appcast.xml", key32, false},
        {"https://updates.example/appcast.xml", key32, false},
        {"https://feed.UPDATES.EXAMPLE/appcast.xml", key32, false},
        {"https://updates.kestrova.app/appcast.xml", std::nullopt, false},
        {"https://updates.kestrova.app/appcast.xml", key31, false},
        {"https://updates.kestrova.app/appcast.xml", key33, false},
        {"https://updates.kestrova.app/appcast.xml", "not base64!", false},
        {"https://updates.kestrova.app/appcast.xml", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\n", false},
    };
    for (const FeedCase& c : cases) {
        EXPECT_EQ(UpdateFeed::isConfigured(c.feedURL, c.key), c.configured)
            << c.feedURL.value_or("(none)") << " " << c.key.value_or("(none)");
    }
}

TEST(UpdateFeed, Base64DecodingIsStrict) {
    EXPECT_EQ(UpdateFeed::decodeBase64("aGVsbG8="), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(UpdateFeed::decodeBase64(""), std::vector<std::uint8_t>{});
    // In order: padding left out, padding in the middle, a space, leftover bits that are not zero,
    // and nothing but padding. In the fourth, '9' is 61 (111101), whose last two bits belong to no
    // byte and must be 0, as they are in '8' (60, 111100).
    for (const char* refused : {"aGVsbG8", "aGV=sbG8", "aGVs bG8=", "aGVsbG9=", "===="}) {
        EXPECT_EQ(UpdateFeed::decodeBase64(refused), std::nullopt) << refused;
    }
}

} // namespace
} // namespace kestrova
