#ifndef ENGINE_COMMON_CORE_CRC32_H_
#define ENGINE_COMMON_CORE_CRC32_H_

#include <cstdint>

namespace speech {
namespace lyrra {

// Incremental CRC-32 (the reflected IEEE 802.3 polynomial, as used by zip and
// Ethernet). Value() is always the finished checksum of every byte given since
// construction or the last Reset(), so updating may continue after reading it.
class Crc32 {
 public:
  Crc32() = default;

  // Continues the checksum over n bytes; n of 0 or below changes nothing.
  void Update(const uint8_t* data, int64_t n);

  uint32_t Value() const { return value_; }
  void Reset() { value_ = 0; }

  // One-shot checksum of n bytes; 0 when n is 0 or below.
  static uint32_t Compute(const uint8_t* data, int64_t n);

 private:
  uint32_t value_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_CRC32_H_
