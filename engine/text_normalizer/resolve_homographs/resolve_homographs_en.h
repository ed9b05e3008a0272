// ResolveHomographsEn: the context homograph resolver under the name an
// English voice gives it; it behaves as ResolveHomographsDefault.

#ifndef ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_EN_H_
#define ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_EN_H_

#include "engine/text_normalizer/resolve_homographs/resolve_homographs_default.h"

namespace speech {
namespace lyrra {

class ResolveHomographsEn : public ResolveHomographsDefault {
 public:
  // Defined beside the registration, so that making one links it in.
  ResolveHomographsEn(TreeMap* params, Lexicon* lexicon);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_RESOLVE_HOMOGRAPHS_RESOLVE_HOMOGRAPHS_EN_H_
