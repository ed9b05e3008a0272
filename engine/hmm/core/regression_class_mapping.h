// The adaptation regression class of every PDF of a voice, keyed by PDF
// name ("mcp_s2_untied_1", "lf0_s2_untied_1-3"): a key-value trie with
// 16-bit values, stored as the REGRESSION-CLASS-MAP section of the voice
// file.

#ifndef ENGINE_HMM_CORE_REGRESSION_CLASS_MAPPING_H_
#define ENGINE_HMM_CORE_REGRESSION_CLASS_MAPPING_H_

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/marisa_key_value_trie.h"
#include "engine/hmm/core/model_type.h"
#include "speech/lyrra/public/linear_transform.pb.h"

namespace speech {
namespace lyrra {
namespace hmm {

// "<type>_s<state + 2>_untied_<pdf + 1>", then "-<stream>" unless stream is
// -1.
std::string MakeRegressionPdfName(const ModelType& type, int state,
                                  int stream, int pdf);

class RegressionClassMapping : public MarisaKeyValueTrie<uint16_t> {
 public:
  // 1-based PDF number to PDF name.
  using LeafNames = std::unordered_map<int, std::string>;

  RegressionClassMapping() = default;

  // Builds with five tries.
  bool Build() { return MarisaKeyValueTrie<uint16_t>::Build(5); }
  bool GetValue(const std::string& key, uint16_t* value) const {
    return Lookup(key, value);
  }
  bool Equals(const RegressionClassMapping& other) const {
    return Compare(other);
  }
  // Adds every entry of `other` and builds; true without building when
  // `other` is empty.
  bool Append(const RegressionClassMapping& other);
  // Keys built or pending.
  bool HasEntries() const { return NumKeys() > 0; }

  // The class of a PDF, or -1 after logging "No transforms for "%s"!".
  int LookupClass(const ModelType& type, int state, int stream,
                  int pdf) const;
  // The transform number of a PDF: 0 for none, 1 to N for transform 0 to
  // N - 1 of `transforms`; -1, logged, when the class or its entry is
  // missing or the entry exceeds N.
  int GetTransform(const SpeakerTransformsProto& transforms,
                   const ModelType& type, int state, int stream,
                   int pdf) const;

  // Gives each target PDF i the class of source PDF voice_mapping[i] (0-based
  // source PDF numbers), through the two voices' PDF names. `name` prefixes
  // the messages.
  bool Remap(const std::string& name, const RegressionClassMapping& source,
             const LeafNames& source_leaves, const LeafNames& target_leaves,
             const std::vector<int32_t>& voice_mapping);
  // The first step of Remap: target PDF name to source class.
  bool BuildRemapping(const std::string& name,
                      const RegressionClassMapping& source,
                      const LeafNames& source_leaves,
                      const LeafNames& target_leaves,
                      const std::vector<int32_t>& voice_mapping,
                      std::unordered_map<std::string, uint16_t>* classes)
      const;
  // The second step: with entries, changes the classes of the names it
  // already has; without, takes every entry of `classes`.
  bool UpdateTrie(const std::string& name,
                  const std::unordered_map<std::string, uint16_t>& classes);
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_REGRESSION_CLASS_MAPPING_H_
