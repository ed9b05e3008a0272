// Decision-tree paths for the HMM diagnostics: for every segment and state,
// the questions the voice's regular trees asked on the way to the leaf and
// how each was answered, for the log-F0 ("f0") and spectrum ("mcp") trees.
// Also the text form of one row of float values.

#ifndef ENGINE_HMM_SYNTHESIZER_TREE_PATHS_H_
#define ENGINE_HMM_SYNTHESIZER_TREE_PATHS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace hmm {

// One segment's paths through the trees of one stream.
class TreePathRecord {
 public:
  // (question name, answer); true: the "yes" branch was taken.
  using Path = std::vector<std::pair<std::string, bool>>;

  TreePathRecord(const std::string& label, int32_t states)
      : label_(label), states_(states) {}

  // Appends the next state's path; the two lists run in parallel.
  void AddStatePath(const std::vector<std::string>& names,
                    const std::vector<bool>& answers);

  std::string label() const { return label_; }
  int32_t states() const { return states_; }
  // One entry per state added so far, in state order.
  const std::vector<Path>& paths() const { return paths_; }

 private:
  std::vector<Path> paths_;
  std::string label_;
  int32_t states_;
};

// Stream name ("f0", "mcp") to one record per segment in utterance order.
using TreePathMap = std::map<std::string, std::vector<TreePathRecord>>;

// The paths of the utterance's segments (their "hmm_label", which must be
// set) through the voice's log-F0 and spectrum trees. A stream without
// trees gives records of no states.
std::unique_ptr<TreePathMap> CollectTreePaths(const StandardHmmVoice& voice,
                                              const LinguisticUtterance& utterance);

// Row k of `rows`, each value "%e" and one space; empty when k is not a
// row.
std::string FormatFloatRow(const std::vector<std::vector<float>>& rows,
                           uint32_t k);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_TREE_PATHS_H_
