/*
 * Registers ResolveHomographsEn under its own module name; every rule and table comes unchanged
 * from ResolveHomographsDefault.
 */
#include "engine/text_normalizer/resolve_homographs/resolve_homographs_en.h"

namespace speech {
namespace lyrra {

ResolveHomographsEn::ResolveHomographsEn(TreeMap* params, Lexicon* lexicon)
    : ResolveHomographsDefault(params, lexicon) {}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ResolveHomographsEn);

}  // namespace lyrra
}  // namespace speech
