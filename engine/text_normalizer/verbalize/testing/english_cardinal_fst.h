// An English cardinal rule for 0 to 999999 ("21" to "twenty one", "1300"
// to "one thousand three hundred"), composed from digit tables with the
// transducer library's union, concatenation and epsilon removal, for the
// verbaliser benchmarks.

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_ENGLISH_CARDINAL_FST_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_ENGLISH_CARDINAL_FST_H_

#include <fst/vector-fst.h>

namespace speech {
namespace lyrra {

// Over bytes, arcs input-label sorted; rejects leading zeros.
fst::StdVectorFst EnglishCardinalFst();

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_ENGLISH_CARDINAL_FST_H_
