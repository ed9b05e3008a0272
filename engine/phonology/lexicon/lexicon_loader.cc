/*
 * Chooses the lexicon class from the resource's header and loads the body, returning null with the
 * reasons logged on any refusal.
 */
#include "engine/phonology/lexicon/lexicon_loader.h"

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"

namespace speech {
namespace lyrra {

std::unique_ptr<Lexicon> LexiconLoader::Load(FileResource* resource) {
  // This is checked before anything is read, so a refused resource keeps its position.
  if (!resource->IsMemoryResource()) {
    LYRRA_LOG_ERROR(
        "Lexicons must be loaded from persistent memory mapped resources");
    return nullptr;
  }
  // The header is read from the current position, so a partly read resource has to be rewound
  // first. With false, detection leaves the resource at the body, where Load continues.
  resource->Rewind();
  const int type = DetectLexiconType(resource, false);
  std::unique_ptr<Lexicon> lexicon;
  if (type == kLexiconTypeMarisa) {
    lexicon = std::make_unique<MarisaLexicon>();
  } else if (type == kLexiconTypeCombined) {
    lexicon = std::make_unique<CombinedLexicon>();
  } else {
    LYRRA_LOG_ERROR("Bad lexicon (bad type - invalid or obsolete)!");
    return nullptr;
  }
  if (!lexicon->Load(resource, false)) {
    LYRRA_LOG_ERROR("Failed to load type %d (%s) lexicon", type,
                    LexiconTypeName(type));
    return nullptr;
  }
  return lexicon;
}

}  // namespace lyrra
}  // namespace speech
