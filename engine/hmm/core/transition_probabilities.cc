/*
 * Reads and writes a TransitionProbabilities table in its text form, with Save and Load opening a
 * file and handing it to Write and Read. Write prints the entry count, then one line per entry;
 * Read takes the count as a token and splits each following line on single blanks.
 */
#include "engine/hmm/core/transition_probabilities.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace hmm {

bool TransitionProbabilities::Write(FileResource* resource) const {
  // Lines follow unordered_map iteration, so their order in the file is not fixed.
  resource->Printf("%d\n", static_cast<int>(table_.size()));
  for (const auto& entry : table_) {
    resource->Printf("%s %d ", entry.first.c_str(),
                     static_cast<int>(entry.second.size()));
    // "%f" keeps six decimals, so 0.1234567 is written as 0.123457.
    for (float value : entry.second) resource->Printf("%f ", value);
    resource->Printf("\n");
  }
  return true;
}

bool TransitionProbabilities::Save(const std::string& path) const {
  SimpleFileResource file;
  if (!file.Open(path, true, nullptr)) {
    LYRRA_LOG_ERROR("Failed to open '%s' for writing", path.c_str());
    return false;
  }
  if (!Write(&file)) {
    LYRRA_LOG_ERROR("Failed to save transition probabilities");
    return false;
  }
  return true;
}

bool TransitionProbabilities::Read(FileResource* resource) {
  // A count of zero or less reads no lines and succeeds.
  const int count = StringToInt(ReadToken(resource));
  for (int i = 0; i < count; ++i) {
    const std::vector<std::string> pieces =
        SplitString(ReadLine(resource), ' ');
    // At least n + 2 pieces are needed; any extra ones, such as an empty piece after the trailing
    // blank, are ignored. "x 4 0.1 0.2 0.3" has 5 pieces, needs 6, and fails.
    const int n = pieces.size() >= 2 ? StringToInt(pieces[1]) : -1;
    // A line of no values ("name 0") is what Write makes of an empty list.
    if (n < 0 || static_cast<size_t>(n) + 2 > pieces.size()) {
      LYRRA_LOG_ERROR("Reading voice file. Incorrect transition format");
      return false;
    }
    // operator[] creates the name or reuses it, and assign drops the old values, so a repeated
    // name keeps its last line.
    std::vector<float>& values = table_[pieces[0]];
    values.assign(n, 0.0f);
    for (int j = 0; j < n; ++j) values[j] = StringToFloat(pieces[j + 2]);
  }
  return true;
}

bool TransitionProbabilities::Load(const std::string& path) {
  SimpleFileResource file;
  if (!file.Open(path, false, nullptr)) {
    LYRRA_LOG_ERROR("Failed to open %s", path.c_str());
    return false;
  }
  return Read(&file);
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
