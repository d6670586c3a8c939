// Base64, hexadecimal, percent-encoding and SHA-256 against published vectors.
#include "core/encoding.h"

#include <gtest/gtest.h>

namespace quarvel {
namespace {

TEST(Encoding, Base64MatchesTheStandardsVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64Encode(in), out) << in;
  // The length 2 is passed because a plain literal would end at its leading NUL. The bytes 00 FF
  // are cut into the six-bit groups 0, 15 and 60, which give "AP8" and one padding sign.
  EXPECT_EQ(Base64Encode(std::string("\0\xff", 2)), "AP8=");
}

TEST(Encoding, Base64OfALargeTextJoinsItsSlices) {
  // Longer than one encoder slice (3 MiB) and not a multiple of 3: the text
  // must read as one Base64 text, padded only at its end.
  std::string bytes(3 * (1 << 20) + 5, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  const std::string text = Base64Encode(bytes);
  // For 3145733 bytes this is 4 * 1048578 = 4194312 characters. Two bytes are left over after the
  // last full group of three, so exactly one '=' is due, and finding the first one at the last
  // index rules out padding between slices.
  ASSERT_EQ(text.size(), 4 * ((bytes.size() + 2) / 3));
  EXPECT_EQ(text.find('='), text.size() - 1);
  EXPECT_EQ(text.substr(0, 8), Base64Encode(bytes.substr(0, 6)));
  const size_t slice = 3 * (1 << 20);
  // The slice is a multiple of 3, so its text ends on a whole group, at character 4194304, and the
  // five bytes after it encode as if they stood alone.
  EXPECT_EQ(text.substr(4 * slice / 3), Base64Encode(bytes.substr(slice)));
}

TEST(Encoding, HexKeepsEveryByteInOrder) {
  EXPECT_EQ(HexEncode(std::string("\x00\x0f\xa5\xff", 4)), "000fa5ff");
  EXPECT_EQ(HexEncode(std::string("\x00\x0f\xa5\xff", 4), true), "000FA5FF");
  EXPECT_EQ(HexEncode(""), "");
}

TEST(Encoding, PercentEncodingKeepsOnlyUnreservedAndChosenCharacters) {
  EXPECT_EQ(PercentEncode("a-b_c.d~e"), "a-b_c.d~e");
  EXPECT_EQ(PercentEncode("표지 1/2"), "%ED%91%9C%EC%A7%80%201%2F2");
  EXPECT_EQ(PercentEncode("a:b@c", ":@"), "a:b@c");
  // Even a NUL listed among the characters to keep is encoded.
  EXPECT_EQ(PercentEncode(std::string("a\0b", 3), std::string("\0", 1)), "a%00b");
}

TEST(Encoding, Sha256OfKnownTexts) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace quarvel
