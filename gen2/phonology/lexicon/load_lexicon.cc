/*
 * Picks a lexicon implementation from the file's header and loads it from the resource, which
 * stands just after the header. The path overload maps the file itself and hands that mapping to a
 * compiled lexicon. The resource overload passes no owner, so the resource stays the caller's.
 * Every failure is logged and gives null.
 */
#include "gen2/phonology/lexicon/load_lexicon.h"

#include <utility>

#include "engine/common/core/logger.h"
#include "engine/common/core/mmap_file_resource.h"
#include "gen2/phonology/lexicon/binary_lexicon.h"
#include "gen2/phonology/lexicon/compressed_lexicon.h"
#include "gen2/phonology/lexicon/flexible_lexicon.h"
#include "gen2/phonology/lexicon/lexicon_header.h"

namespace speech {
namespace lyrra {
namespace {

// Loads the lexicon the header names from `file`; `owned` is `file` when
// the caller hands it over, kept by a compiled lexicon.
std::unique_ptr<LexiconRS2> LoadLexiconOfType(
    const Phonology& phonology, FileResource* file,
    std::unique_ptr<FileResource> owned) {
  // Left uninitialised, but it is read only after ReadLexiconHeader has returned true.
  int type;
  if (!ReadLexiconHeader(file, &type)) {
    LYRRA_LOG_ERROR("Failed to read lexicon type!");
    return nullptr;
  }
  std::unique_ptr<LexiconRS2> lexicon;
  bool loaded = false;
  if (type == LexiconRS2::kCompressed) {
    auto compressed = std::make_unique<CompressedLexicon>(&phonology);
    loaded = compressed->Load(file);
    // Ownership passes even when Load failed, so the lexicon and its resource are dropped together
    // at the check below. With the resource overload `owned` is null.
    compressed->AdoptResource(std::move(owned));
    lexicon = std::move(compressed);
  } else if (type == LexiconRS2::kBinary) {
    auto binary = std::make_unique<BinaryLexicon>(&phonology);
    loaded = binary->Load(file);
    binary->AdoptResource(std::move(owned));
    lexicon = std::move(binary);
  } else if (type == LexiconRS2::kFlexible) {
    auto flexible = std::make_unique<FlexibleLexicon>();
    loaded = flexible->Load(file);
    // Filtering runs before the load result is checked. A failed flexible lexicon is still
    // discarded below.
    flexible->FilterPronunciations(phonology.locale());
    lexicon = std::move(flexible);
  } else {
    // Catches kUndetermined and any other value the header reader reports.
    LYRRA_LOG_ERROR("Bad lexicon (bad type - invalid or obsolete)!");
    return nullptr;
  }
  if (!loaded) {
    LYRRA_LOG_ERROR("Failed to load lexicon!");
    return nullptr;
  }
  return lexicon;
}

}  // namespace

std::unique_ptr<LexiconRS2> LoadLexicon(const Phonology& phonology,
                                        const std::string& path) {
  std::unique_ptr<FileResource> file = MmapFileResource::OpenFile(path, false);
  if (file == nullptr) {
    LYRRA_LOG_ERROR("Failed to open lexicon file \"%s\"!", path.c_str());
    return nullptr;
  }
  // The one mapping is handed to a compiled lexicon instead of mapping the
  // file a second time.
  FileResource* raw = file.get();
  // The raw pointer is taken in its own statement, before the call, because argument evaluation
  // order is unspecified and `file` is null once it has been moved into the parameter.
  return LoadLexiconOfType(phonology, raw, std::move(file));
}

std::unique_ptr<LexiconRS2> LoadLexicon(const Phonology& phonology,
                                        FileResource* file) {
  // No owner is passed, so a compiled lexicon reads from the caller's resource.
  return LoadLexiconOfType(phonology, file, nullptr);
}

}  // namespace lyrra
}  // namespace speech
