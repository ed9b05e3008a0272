// MmfKeywords: the keywords of the model-set text format and their kinds.
//
// A token carries a kind; keywords have kinds 0 to 32, 90 to 113 and 119 to
// 122; MACRO (121) is a macro reference, whose letter names the item kind;
// the null kind 123 (empty keyword) is a new token's kind and the kind of a
// word that is no keyword.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMF_KEYWORDS_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMF_KEYWORDS_H_

#include <map>
#include <string>

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

// The kinds the model-set code reads or writes by name.
enum MmfKind {
  kBeginHmm = 0,
  kEndHmm = 2,
  kNumMixes = 3,
  kNumStates = 4,
  kNullD = 8,
  kPoissonD = 9,
  kGammaD = 10,
  kRelD = 11,
  kGenD = 12,
  kDiagC = 13,
  kFullC = 14,
  kXformC = 15,
  kState = 16,
  kMixture = 18,
  kStream = 19,
  kSWeights = 20,
  kMean = 21,
  kVariance = 22,
  kGconst = 25,
  kInvDiagC = 27,
  kTransP = 28,
  kDProb = 29,
  kLltC = 30,
  kRClass = 110,
  kMacro = 121,
  kNullKind = 123,
};

class MmfKeywords {
 public:
  // The 62 pairs of the format.
  MmfKeywords();

  // Enters a pair, replacing what either map held for its key.
  void Add(const std::string& keyword, int kind);
  // Exact, case-sensitive; kNullKind for anything else.
  int KindOf(const std::string& keyword) const;
  // "INVALID!" for a kind without keyword.
  std::string NameOf(int kind) const;
  // True for kinds 0 to 119 (compared unsigned): PARMKIND, MACRO, EOF, the
  // null kind and negative kinds are no keywords.
  static bool IsKeyword(int kind);

  const std::map<std::string, int>& kinds() const { return kinds_; }

 private:
  std::map<std::string, int> kinds_;
  std::map<int, std::string> names_;
};

// The one table of the process, built on first use and never changed.
const MmfKeywords& Keywords();

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMF_KEYWORDS_H_
