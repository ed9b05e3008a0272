/*
 * Table-driven reflected CRC-32: a 256-entry table built at compile time handles one byte per
 * step, and the running value is always stored finished.
 */
#include "engine/common/core/crc32.h"

#include <array>

namespace speech {
namespace lyrra {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;  // 0x04C11DB7 bit-reversed

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) {
      c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    }
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

uint32_t Continue(uint32_t value, const uint8_t* data, int64_t n) {
  // Inverting the stored value undoes the final inversion below, so a finished checksum can be
  // continued; from 0 this starts at all ones.
  uint32_t c = ~value;
  for (int64_t i = 0; i < n; ++i) {
    c = kTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  }
  return ~c;
}

}  // namespace

void Crc32::Update(const uint8_t* data, int64_t n) {
  if (n <= 0) return;
  value_ = Continue(value_, data, n);
}

uint32_t Crc32::Compute(const uint8_t* data, int64_t n) {
  if (n <= 0) return 0;
  return Continue(0, data, n);
}

}  // namespace lyrra
}  // namespace speech
