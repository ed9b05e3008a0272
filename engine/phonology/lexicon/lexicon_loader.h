// LexiconLoader: the one place that chooses the kind of a lexicon file.
//
//   std::unique_ptr<Lexicon> lexicon = LexiconLoader::Load(resource);
//
// The resource must be memory-backed (mapped or held in memory) and its
// bytes must stay valid and unchanged while the lexicon lives: the
// compressed kind maps its tries over them. The loader rewinds the
// resource, reads the header block, makes a CombinedLexicon (text form) or
// a MarisaLexicon ("Format 05") and loads it; it never closes the resource.

#ifndef ENGINE_PHONOLOGY_LEXICON_LEXICON_LOADER_H_
#define ENGINE_PHONOLOGY_LEXICON_LEXICON_LOADER_H_

#include <memory>

#include "engine/phonology/lexicon/lexicon.h"

namespace speech {
namespace lyrra {

class FileResource;

class LexiconLoader {
 public:
  // The loaded lexicon, or null (with the reasons logged) when the resource
  // is not memory-backed, its header is bad or its body does not load.
  static std::unique_ptr<Lexicon> Load(FileResource* resource);
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LEXICON_LEXICON_LOADER_H_
