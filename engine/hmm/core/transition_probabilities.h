// Transition probabilities by model name, stored in a small text file:
//
//   <number of entries>
//   <name> <n> <value 1> ... <value n>      (one line per entry, "%f ")
//
// Names hold no blanks or line breaks.

#ifndef ENGINE_HMM_CORE_TRANSITION_PROBABILITIES_H_
#define ENGINE_HMM_CORE_TRANSITION_PROBABILITIES_H_

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {
namespace hmm {

class TransitionProbabilities {
 public:
  using Table = std::unordered_map<std::string, std::vector<float>>;

  // Writes the text form; returns true.
  bool Write(FileResource* resource) const;
  // Logs "Failed to open '%s' for writing" when the file cannot be made.
  bool Save(const std::string& path) const;
  // Adds the entries of the text form, replacing the values of names it
  // already holds. Fails with "Reading voice file. Incorrect transition
  // format" at the first malformed line; the entries before it stay.
  bool Read(FileResource* resource);
  // Logs "Failed to open %s" when the file cannot be opened.
  bool Load(const std::string& path);

  const Table& table() const { return table_; }
  Table* mutable_table() { return &table_; }

 private:
  Table table_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_TRANSITION_PROBABILITIES_H_
