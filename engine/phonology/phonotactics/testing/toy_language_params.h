// The parameter tree of a toy language for the tests of this folder.
//
// Vowels a e i o er (full) and ax (schwa); open-syllable vowels a i o ax,
// closed-syllable vowels a e i er; stress marks 0 (reduced), 1 and 2
// (full); legalizing vowel e; max onset and coda 2. Consonant classes c_k,
// c_t, c_s, c_r, c_b, c_stop (k t b d) and c_nasal (n). Each test adds the
// cluster maps and options it needs as definition text.

#ifndef ENGINE_PHONOLOGY_PHONOTACTICS_TESTING_TOY_LANGUAGE_PARAMS_H_
#define ENGINE_PHONOLOGY_PHONOTACTICS_TESTING_TOY_LANGUAGE_PARAMS_H_

#include <memory>
#include <string>

#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

inline const char* ToyLanguageBase() {
  return "word_type.function { \"the\" \"of\" } ;\n"
         "phone_defs.all { \"a\" \"e\" \"i\" \"o\" \"ax\" \"er\" \"k\" \"t\" "
         "\"s\" \"r\" \"b\" \"d\" \"n\" \"ts\" } ;\n"
         "phone_defs.legalizing_vowel \"e\" ;\n"
         "phonotactics.max_onset 2 ;\n"
         "phonotactics.max_coda 2 ;\n"
         "phonotactics.def.open_syllable_vowel { \"a\" \"i\" \"o\" \"ax\" } ;\n"
         "phonotactics.def.closed_syllable_vowel { \"a\" \"e\" \"i\" \"er\" } ;\n"
         "phonotactics.def.full_vowels { \"a\" \"e\" \"i\" \"o\" \"er\" } ;\n"
         "phonotactics.def.schwa_vowels { \"ax\" } ;\n"
         "phonotactics.def.full_stress { \"1\" \"2\" } ;\n"
         "phonotactics.def.reduced_stress { \"0\" } ;\n"
         "phonotactics.def.all_stress { \"0\" \"1\" \"2\" } ;\n"
         "phonotactics.wordid_definition \"^[a-z_0-9]+$\" ;\n"
         "phonotactics.def.c_k { \"k\" } ;\n"
         "phonotactics.def.c_t { \"t\" } ;\n"
         "phonotactics.def.c_s { \"s\" } ;\n"
         "phonotactics.def.c_r { \"r\" } ;\n"
         "phonotactics.def.c_b { \"b\" } ;\n"
         "phonotactics.def.c_stop { \"k\" \"t\" \"b\" \"d\" } ;\n"
         "phonotactics.def.c_nasal { \"n\" } ;\n";
}

// The base definitions followed by `extra`; null when they do not parse.
inline std::unique_ptr<TreeMap> ToyLanguageParams(const std::string& extra) {
  auto params = std::make_unique<TreeMap>();
  MemoryFileResource file(ToyLanguageBase() + extra);
  if (!params->Load(&file)) return nullptr;
  return params;
}

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_PHONOTACTICS_TESTING_TOY_LANGUAGE_PARAMS_H_
