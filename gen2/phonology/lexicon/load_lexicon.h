// Opens a lexicon file of any kind by its header block and returns the
// lexicon it holds: a FlexibleLexicon (text form, keeping only the
// phonology's locale), a CompressedLexicon ("Format 05") or a
// BinaryLexicon ("Format 06").

#ifndef GEN2_PHONOLOGY_LEXICON_LOAD_LEXICON_H_
#define GEN2_PHONOLOGY_LEXICON_LOAD_LEXICON_H_

#include <memory>
#include <string>

#include "engine/common/core/file_resource.h"
#include "gen2/phonology/lexicon/lexicon_rs2.h"
#include "gen2/phonology/phonotactics/phonology.h"

namespace speech {
namespace lyrra {

// Maps the file; a compiled lexicon keeps the mapping for its lifetime.
// Null, with the reason logged, when the file cannot be opened or loaded.
// The phonology must outlive the lexicon.
std::unique_ptr<LexiconRS2> LoadLexicon(const Phonology& phonology,
                                        const std::string& path);

// The same from an open resource, which stays the caller's: a compiled
// lexicon reads its tries in place, so the resource must outlive it.
std::unique_ptr<LexiconRS2> LoadLexicon(const Phonology& phonology,
                                        FileResource* file);

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_LOAD_LEXICON_H_
