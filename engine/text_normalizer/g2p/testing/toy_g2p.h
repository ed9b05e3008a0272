// A toy letter-to-sound transducer and phonotactics for the tests and the
// fuzz target of FstG2P, built with the transducer library.
//
// The transducer reads any sequence of the letters a b c d e i k n o r s t
// (c sounds as k, every other letter as itself); "z" is a grapheme without
// any reading, so a spelling with a z has no path. The phonotactics are the
// toy language of the phonotactics tests with onsets and codas of stops,
// n, s and r.

#ifndef ENGINE_TEXT_NORMALIZER_G2P_TESTING_TOY_G2P_H_
#define ENGINE_TEXT_NORMALIZER_G2P_TESTING_TOY_G2P_H_

#include <memory>
#include <string>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

// The transducer as a const transducer file.
std::string ToyG2pFstBytes();

// The phonotactics definitions and "language" `language`, then `extra`;
// null when they do not parse.
std::unique_ptr<TreeMap> ToyG2pParams(const std::string& language,
                                      const std::string& extra = "");

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_G2P_TESTING_TOY_G2P_H_
