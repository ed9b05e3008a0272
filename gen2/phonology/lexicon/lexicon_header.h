// The header block that opens every lexicon file and tells its kind:
//   header: "CombinedLexicon" ...        flexible lexicon (schema text form)
//   GLOSS_WAY lexicon\nFormat 05\n ...   compressed lexicon
//   GLOSS_WAY lexicon\nFormat 06\n ...   binary lexicon
// "GlosswayFile", "Lexicon" and "Version" are accepted alike.

#ifndef GEN2_PHONOLOGY_LEXICON_LEXICON_HEADER_H_
#define GEN2_PHONOLOGY_LEXICON_LEXICON_HEADER_H_

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {

// Reads the header from the resource's start and stores the kind as a
// LexiconRS2::Type in *type. On success the resource stands at the start of
// the payload of a compiled lexicon (a line feed after the format code is
// part of the header), or at the first byte of a flexible lexicon. Logs the
// reason and returns false for any other header.
bool ReadLexiconHeader(FileResource* resource, int* type);

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_LEXICON_LEXICON_HEADER_H_
