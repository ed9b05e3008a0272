/*
 * Serialises an index to bytes: IndexOf fills the struct from a list of names, and Render lays out
 * the header word, the count and one fixed 256-byte record per name.
 */
#include "tools/us_test_voice/index_writer.h"

#include "tools/hmm_test_voice/voice_file_writer.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {

std::string IndexFile::Render() const {
  // Three zero bytes followed by the version byte make up the first header word.
  std::string out(3, '\0');
  out.push_back(static_cast<char>(version));
  hmm_test_voice::AppendUint32(magic, &out);
  hmm_test_voice::AppendUint32(count, &out);
  for (const std::string& name : names) {
    std::string record = name.substr(0, 256);
    record.resize(256, '\0');
    out += record;
  }
  return out;
}

IndexFile IndexOf(const std::vector<std::string>& names) {
  IndexFile index;
  index.count = static_cast<uint32_t>(names.size());
  index.names = names;
  return index;
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
