/*
 * Checks Crc32 against fixed checksums, that zero and negative lengths change nothing, that any
 * two-piece split matches the one-shot value, and that Reset starts over.
 */
#include "engine/common/core/crc32.h"

#include <cstring>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

const uint8_t* Bytes(const char* text) {
  return reinterpret_cast<const uint8_t*>(text);
}

TEST(Crc32Test, CheckValueOfTheNineDigits) {
  EXPECT_EQ(Crc32::Compute(Bytes("123456789"), 9), 0xCBF43926u);
  Crc32 crc;
  crc.Update(Bytes("123456789"), 9);
  EXPECT_EQ(crc.Value(), 0xCBF43926u);
}

TEST(Crc32Test, EmptyAndNegativeLengthsLeaveTheValue) {
  Crc32 crc;
  EXPECT_EQ(crc.Value(), 0u);
  crc.Update(Bytes("x"), 0);
  EXPECT_EQ(crc.Value(), 0u);
  crc.Update(Bytes("abc"), 3);
  const uint32_t abc = crc.Value();
  // A negative length is ignored rather than read as a count.
  crc.Update(Bytes("def"), -1);
  EXPECT_EQ(crc.Value(), abc);
  EXPECT_EQ(Crc32::Compute(Bytes("abc"), 0), 0u);
  EXPECT_EQ(Crc32::Compute(Bytes("abc"), -5), 0u);
}

TEST(Crc32Test, UpdatingInPiecesEqualsOneShot) {
  const char* text = "The quick brown fox jumps over the lazy dog";
  const int64_t n = std::strlen(text);
  const uint32_t whole = Crc32::Compute(Bytes(text), n);
  EXPECT_EQ(whole, 0x414FA339u);
  // Splits at 0 and n give an empty piece, which Update skips, so every split from 0 to n must
  // match.
  for (int64_t split = 0; split <= n; ++split) {
    Crc32 crc;
    crc.Update(Bytes(text), split);
    crc.Update(Bytes(text) + split, n - split);
    EXPECT_EQ(crc.Value(), whole) << "split at " << split;
  }
}

TEST(Crc32Test, ResetStartsAgain) {
  Crc32 crc;
  // Reset drops whatever was hashed, so the result equals that of a fresh checksum.
  crc.Update(Bytes("garbage"), 7);
  crc.Reset();
  EXPECT_EQ(crc.Value(), 0u);
  crc.Update(Bytes("123456789"), 9);
  EXPECT_EQ(crc.Value(), 0xCBF43926u);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
