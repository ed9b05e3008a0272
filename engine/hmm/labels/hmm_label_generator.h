// Full-context labels: one string per segment that names the segment, its
// neighbours and the linguistic features the decision trees ask about.
//
//   label       = phone part, then "/" CODE ":" VALUE ":" per feature
//   phone part  = "^" P1 "-" C "+" N1 "="                  three phones
//               | "<" P2 "^" P1 "-" C "+" N1 "=" N2 ">"    five phones
//   CODE        = context prefix (p1 n1 p2 n2), level letter (s w p u), the
//                 feature's code from "hts_features", "0" for a left half
//
// Missing neighbours are "sil". Feature pieces follow the keys of the
// segment's "mf" map in sorted order, so a label is the same on every run.

#ifndef ENGINE_HMM_LABELS_HMM_LABEL_GENERATOR_H_
#define ENGINE_HMM_LABELS_HMM_LABEL_GENERATOR_H_

#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

class HmmLabelGenerator {
 public:
  // Stores every segment's label under "hmm_label". The segments are the
  // specification items: they carry the builder's "mf" map and, for diphone
  // units, the "left-right" names. Reads
  // "hts_features", "unit_type" ("diphone" selects diphone units) and
  // "hmm_quinphone_context" from `params`. False after one logged error;
  // segments before the failing one keep their labels.
  static bool Generate(const TreeMap& params, LinguisticUtterance* utterance);

  // Whether `params` hold what Generate reads, of the right kinds:
  // "hts_features" a map of texts and "unit_type" a text. False after one
  // logged error. A voice that makes labels checks this when it loads.
  static bool CheckParams(const TreeMap& params);

  // The three-phone and five-phone parts of an item's label; `phone_mode` is
  // false for diphone units.
  static std::string PhoneContext(const LinguisticItem* item, bool phone_mode);
  static std::string QuinphoneContext(const LinguisticItem* item,
                                      bool phone_mode);

  // The value with '#' as '|', '-' as '_', '\'' as '~' and no '*' or '?'.
  static std::string SanitizeValue(const std::string& value);

  // A feature piece's CODE before any left-half mark: the context prefix,
  // the level letter, then `code`. An unknown context or level adds nothing.
  static std::string FeatureCode(const std::string& context,
                                 const std::string& level,
                                 const std::string& code);

  // A map's entries in sorted key order, the order of a label's pieces.
  static std::vector<std::pair<std::string, const Val*>> SortedEntries(
      const TreeMap& map);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_LABELS_HMM_LABEL_GENERATOR_H_
