// Collection resource index files put together without the engine: a header
// word (bytes 0 to 2 unused, the version, the magic), the entry count and
// one 256-byte record per name.

#ifndef TOOLS_US_TEST_VOICE_INDEX_WRITER_H_
#define TOOLS_US_TEST_VOICE_INDEX_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {
namespace us_test_voice {

constexpr uint32_t kIndexMagic = 0x45DA99E0;

struct IndexFile {
  uint8_t version = 1;
  uint32_t magic = kIndexMagic;
  uint32_t count = 0;  // written as it is, whatever `names` holds
  // A name of 256 bytes or more fills its record without a NUL.
  std::vector<std::string> names;

  std::string Render() const;
};

// The index of the names, with the count to match.
IndexFile IndexOf(const std::vector<std::string>& names);

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_INDEX_WRITER_H_
