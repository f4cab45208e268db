#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace heartfill::core {
namespace {

// The test vectors of RFC 4648, section 10.
TEST(Base64, EncodesTheStandardVectors) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(base64_encode(bytes), text);
    EXPECT_EQ(base64_decode(text), std::optional<std::string>(bytes)) << text;
  }
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 200; ++length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
      bytes += static_cast<char>(random() & 0xFF);
    }
    const std::string text = base64_encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(base64_decode(text), bytes) << "length " << length;
  }
  EXPECT_EQ(base64_encode("\xFB\xFF"), "+/8=");
}

TEST(Base64, RefusesAnythingButTheExactForm) {
  const char* bad[] = {
      "Zg",        // no padding
      "Zg=",       // short padding
      "Zm9",       // length not a multiple of four
      "Z===",      // too much padding
      "====",      // padding only
      "Zg==Zg==",  // padding before the end
      "Zm=v",      // padding inside a quantum
      "Zm9v\n",    // line end
      " Zm9v",     // blank
      "Zm 9v",     // blank inside
      "Zm9v!!!!",  // not of the alphabet
      "Zm9v-_8=",  // the URL-safe alphabet
      "Zh==",      // leftover bits not zero
      "Zm9=",      // leftover bits not zero
  };
  for (const char* text : bad) {
    EXPECT_EQ(base64_decode(text), std::nullopt) << "\"" << text << "\"";
  }
  EXPECT_EQ(base64_decode(std::string("Zm9v\0Zg=", 8)), std::nullopt);  // a NUL
}

}  // namespace
}  // namespace heartfill::core
