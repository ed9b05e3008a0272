// Little-endian pieces of pool files for the tests of this folder.
#ifndef ENGINE_HMM_PDF_POOLS_POOL_TEST_BYTES_H_
#define ENGINE_HMM_PDF_POOLS_POOL_TEST_BYTES_H_

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {

inline void AppendFloats(std::initializer_list<float> values,
                         std::string* out) {
  for (float value : values) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    hmm_test_voice::AppendUint32(bits, out);
  }
}

inline void AppendUint32s(std::initializer_list<uint32_t> values,
                          std::string* out) {
  for (uint32_t value : values) hmm_test_voice::AppendUint32(value, out);
}

inline void AppendUint16s(std::initializer_list<uint16_t> values,
                          std::string* out) {
  for (uint16_t value : values) {
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>(value >> 8));
  }
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_POOL_TEST_BYTES_H_
