// The store page of a promoted app: the server's id is outside text, so whatever it holds it
// stays the value of "id" (Android) or the last path segment (iOS) of the store's address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/house_settings.hpp"
#include "build_settings.hpp"

namespace heartfill::testing {
namespace {

// The store pages' addresses up to the id.
const std::string android_page =
    std::string(build::promo_android_store_web) + "/store/apps/details?id=";
const std::string ios_page = std::string(build::promo_ios_store_web) + "/app/";

// One row gives an id as the server might send it and the exact text that must follow each store's
// prefix. Both results are written out by hand, so a mistake in the encoder cannot repeat itself
// in the expectation.
struct HostileId {
  const char* name;
  std::string id;
  std::string android;  // what follows android_page
  std::string ios;      // what follows ios_page
};

// Letters, digits and dots pass unchanged; each other byte here becomes % and two upper-case hex
// digits. So é, the bytes C3 A9, gives %C3%A9, and a blank gives %20. A percent sign is encoded
// too: %2e becomes %252e, which decodes once to %2e and not to a dot.
const std::vector<HostileId> hostile_ids = {
    {"plain_package", "com.example.promoted", "com.example.promoted", "com.example.promoted"},
    {"ampersand_adds_no_parameter", "com.example.a&referrer=evil",
     "com.example.a%26referrer%3Devil", "com.example.a%26referrer%3Devil"},
    {"hash_starts_no_fragment", "com.example.a#top", "com.example.a%23top", "com.example.a%23top"},
    {"question_mark_starts_no_query", "id1234567890?x=1", "id1234567890%3Fx%3D1",
     "id1234567890%3Fx%3D1"},
    {"slashes_add_no_segment", "../../evil/path", "..%2F..%2Fevil%2Fpath", "..%2F..%2Fevil%2Fpath"},
    {"other_host", "@evil.example.com/x", "%40evil.example.com%2Fx", "%40evil.example.com%2Fx"},
    {"scheme_like", "http://evil.example.com", "http%3A%2F%2Fevil.example.com",
     "http%3A%2F%2Fevil.example.com"},
    {"blanks", "com example app", "com%20example%20app", "com%20example%20app"},
    {"line_break", "com.example.app\r\nX: y", "com.example.app%0D%0AX%3A%20y",
     "com.example.app%0D%0AX%3A%20y"},
    {"percent_is_not_decoded_later", "com.example.%2e%2e", "com.example.%252e%252e",
     "com.example.%252e%252e"},
    {"non_ascii", "com.\xC3\xA9xample.\xE2\x9D\xA4", "com.%C3%A9xample.%E2%9D%A4",
     "com.%C3%A9xample.%E2%9D%A4"},
    {"plus_and_semicolon", "com.a+b;c", "com.a%2Bb%3Bc", "com.a%2Bb%3Bc"},
};

// GoogleTest finds this by its argument's type; without it a failed case would be printed as the
// struct's raw bytes.
void PrintTo(const HostileId& c, std::ostream* os) {
  *os << c.name;
}

class StorePage : public ::testing::TestWithParam<HostileId> {};

TEST_P(StorePage, TheIdStaysOneValueOfTheStoresAddress) {
  const HostileId& c = GetParam();
  const ads::HouseSettings android = ads::house_settings(OsType::android, "");
  const ads::HouseSettings ios = ads::house_settings(OsType::ios, "");
  // The result is an optional, so a refused id (nullopt) fails this comparison as well.
  EXPECT_EQ(ads::house_store_page(android, c.id), android_page + c.android);
  EXPECT_EQ(ads::house_store_page(ios, c.id), ios_page + c.ios);
}

// A row's name becomes part of its test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Ids, StorePage, ::testing::ValuesIn(hostile_ids),
                         [](const auto& info) { return std::string(info.param.name); });

// Encoding leaves dots alone, and address parsers resolve "." and ".." as path steps: /app/..
// would lead to the root. On iOS these two therefore give no page, while "..." is an ordinary
// segment. In Android's query a dot has no such meaning.
TEST(StorePage, DotSegmentsOpenNothingOnIosAndStayAValueOnAndroid) {
  const ads::HouseSettings ios = ads::house_settings(OsType::ios, "");
  for (const char* id : {".", ".."}) EXPECT_EQ(ads::house_store_page(ios, id), std::nullopt) << id;
  EXPECT_EQ(ads::house_store_page(ios, "..."), ios_page + "...");
  const ads::HouseSettings android = ads::house_settings(OsType::android, "");
  EXPECT_EQ(ads::house_store_page(android, ".."), android_page + "..");
}

TEST(HouseSettings, EachSystemHasItsOwnIdAndFilesAndTheCommandLineNamesTheServer) {
  const ads::HouseSettings android = ads::house_settings(OsType::android, "");
  EXPECT_EQ(android.myID, build::android_package);
  EXPECT_EQ(android.promo_adress, build::promo_url);
  EXPECT_EQ(android.images[0], "_house_aZOP0.png");
  // The number is the array index without padding, so slot 10 ends in 10.
  EXPECT_EQ(android.images[10], "_house_aZOP10.png");
  EXPECT_EQ(android.appids[11], "_house_aZOP11.php");
  // Every system but iOS takes Android's values.
  EXPECT_EQ(ads::house_settings(OsType::linux, "").myID, build::android_package);
  const ads::HouseSettings ios = ads::house_settings(OsType::ios, "http://10.0.0.2/app_promo/");
  // The "id" prefix is added to the build's value; Android's package is used as it stands.
  EXPECT_EQ(ios.myID, std::string("id") + build::ios_app_id);
  EXPECT_EQ(ios.promo_adress, "http://10.0.0.2/app_promo/");
  EXPECT_EQ(ios.images[5], "_house_iZOP5.png");
  EXPECT_EQ(ios.appids[0], "_house_iZOP0.php");
}

}  // namespace
}  // namespace heartfill::testing
