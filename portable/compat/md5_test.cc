/*
 * Checks the MD5 functions against the RFC 1321 suite and against fixed digests of a byte pattern.
 * The same data is fed whole, one byte at a time and in uneven pieces, so block and padding
 * boundaries fall at many offsets. It also digests over 3 MB in pieces of about a megabyte.
 * Finally, it checks that a context can be reused through its ops table after Init, and that an
 * empty update leaves the digest unchanged.
 */
#include "portable/compat/md5.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Digests data fed in pieces of the given sizes, cycling through them.
std::string PiecewiseMD5(const std::vector<uint8_t>& data,
                         const std::vector<size_t>& pieces) {
  MD5Context context;
  MD5Init(&context);
  size_t pos = 0;
  // The loop advances by position, not by piece, so a piece size of 0 feeds an empty update and
  // moves on. min trims the last piece to what remains.
  for (size_t i = 0; pos < data.size(); ++i) {
    const size_t n = std::min(pieces[i % pieces.size()], data.size() - pos);
    MD5Update(&context, data.data() + pos, n);
    pos += n;
  }
  return MD5DigestHex(MD5Final(&context));
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> data(n);
  // Byte i is (i*7 + 3) mod 256. For example, bytes 0, 1 and 2 are 3, 10 and 17, byte 36 is 255,
  // and byte 37 wraps to 6.
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  return data;
}

TEST(MD5Test, Rfc1321TestSuite) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890"
       "1234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    uint8_t digest[kMD5DigestSize];
    // MD5Hash must return the very buffer it was given.
    EXPECT_EQ(digest, MD5Hash(c.input, strlen(c.input), digest));
    EXPECT_EQ(c.digest, MD5DigestHex(digest)) << c.input;
    // This runs the same input through the std::string helper, which must agree with the two-step
    // path above.
    EXPECT_EQ(c.digest, MD5HexHash(c.input)) << c.input;
  }
}

TEST(MD5Test, PaddingBoundariesInAnySplit) {
  struct Case {
    size_t size;
    const char* digest;
  } cases[] = {
      {55, "52c0e574e1198de5fe3f8f11440dcb1b"},
      {56, "46c9907fc908ee68b1e7b8e71286a518"},
      {57, "1c805dd236c35cab25fcb1bc73802c51"},
      {63, "a62f6d59e837867693f042f5b8f5a236"},
      {64, "7160b8fb5e9e4023d549c3971fbaeead"},
      {65, "70bd662e7aefbda85a0f7244167b7897"},
      {119, "e84905d4214f4d1ca56c2cdcc152b143"},
      {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"},
      {128, "10b2da1a82f16d99a81a7203fe9f02cb"},
  };
  // 55 bytes is the most that fits in one block together with the 0x80 byte and the 8-byte length
  // (55 + 1 + 8 = 64). Size 56 forces a second padding block, and 64, 119/120 and 128 repeat these
  // edges one and two blocks later.
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = Pattern(c.size);
    EXPECT_EQ(c.digest, PiecewiseMD5(data, {c.size})) << c.size;
    EXPECT_EQ(c.digest, PiecewiseMD5(data, {1})) << c.size;
    // The first two pieces end at offsets 3 and 64, exactly one block. The cycle also includes an
    // empty update, and after it come steps of 7.
    EXPECT_EQ(c.digest, PiecewiseMD5(data, {3, 61, 0, 7})) << c.size;
  }
}

TEST(MD5Test, LargeInputInMegabytePieces) {
  // 3 MiB plus 17 bytes, so the final piece is partial whichever split is used.
  const std::vector<uint8_t> data = Pattern(3 * 1048576 + 17);
  const char* expected = "a9a3d18cac8c95d4bdeae2d821be2e00";
  EXPECT_EQ(expected, PiecewiseMD5(data, {1048576}));
  // One cycle of these sizes feeds 1048575 + 13 + 1048577 = 2097165 bytes, so the piece ends fall
  // at odd offsets within blocks.
  EXPECT_EQ(expected, PiecewiseMD5(data, {1048575, 13, 1048577}));
}

TEST(MD5Test, ContextIsReusableAfterInit) {
  MD5Context context;
  MD5Init(&context);
  // The ops table reports the digest length as 16.
  EXPECT_EQ(kMD5DigestSize, context.ops->size);
  MD5Update(&context, "junk", 4);
  MD5Final(&context);
  // Init through the ops table after Final must reset all state, so the "junk" bytes leave no
  // trace in the later digest.
  context.ops->init(&context);
  context.ops->update(&context, "abc", 3);
  // A null pointer with length 0 is taken as an empty update.
  MD5Update(&context, nullptr, 0);
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72",
            MD5DigestHex(context.ops->final(&context)));
}

}  // namespace
